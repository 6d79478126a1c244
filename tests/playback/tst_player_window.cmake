# The test window's controls on real recordings made by the ffmpeg command
# with the media tests' clip maker (every picture carries its frame number).
if(TARGET tovarek_core)
    tovarek_add_test(${name}
        SOURCES ${src} ${CMAKE_CURRENT_SOURCE_DIR}/player_window.cpp ${CMAKE_SOURCE_DIR}/tests/media/media_clips.cpp
        LIBS tovarek_core tovarek_playback
        LABELS playback)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests/media)
endif()
