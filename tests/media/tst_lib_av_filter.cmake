# Builds its frames with FFmpeg directly, so it links FFmpeg as well.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_media PkgConfig::FFMPEG LABELS media)
