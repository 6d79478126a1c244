# Captures real frames through the player from recordings made by the ffmpeg
# command with the media tests' clip maker (every picture carries its frame
# number).
tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/media/media_clips.cpp
    LIBS tovarek_playback
    LABELS playback)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/media)
