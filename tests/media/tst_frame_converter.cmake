# Builds its frames with FFmpeg directly and listens to FFmpeg's log, so it
# links FFmpeg as well.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_media PkgConfig::FFMPEG LABELS media)
