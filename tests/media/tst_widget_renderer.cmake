# Builds its frames with FFmpeg directly, so it links FFmpeg as well. Runs on
# the "minimal" platform: it paints widgets like "offscreen" does, but does
# not leave its screen behind at exit for the sanitizer build to report.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_media PkgConfig::FFMPEG LABELS media)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
