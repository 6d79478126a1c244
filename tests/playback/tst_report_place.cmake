# How the report request finds the place: the player plays a clip made by
# the ffmpeg command (the media tests' clip maker), the map reaches a local
# stand-in server (the map tests' support), the spreadsheet helper is the
# report tests' stand-in.
tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/media/media_clips.cpp
    LIBS tovarek_playback tovarek_map_test_support
    LABELS playback)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/media ${CMAKE_SOURCE_DIR}/tests/map)
target_compile_definitions(${name} PRIVATE
    REPORT_FAKE_HELPER="${CMAKE_CURRENT_SOURCE_DIR}/tst_report_fake_helper.py")
