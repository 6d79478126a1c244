# The player's renderer choice on a real X display: a private one (no GPU;
# Mesa's software GL behind its GLX). Plays a recording made by the ffmpeg
# command.
tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/media/media_clips.cpp
    LIBS tovarek_core
    LABELS core
    DISPLAY)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/media)
