# Plays a clip made by the ffmpeg command (run through media_clips) into the
# Widget renderer; links FFmpeg for its frame helpers. The "minimal" platform
# paints widgets without leaving its screen behind for the leak check.
tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_CURRENT_SOURCE_DIR}/media_clips.cpp
    LIBS tovarek_media PkgConfig::FFMPEG
    LABELS media)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
