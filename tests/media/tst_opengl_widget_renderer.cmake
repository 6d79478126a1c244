# Needs an X display with OpenGL: runs on a private one (Mesa's software GL),
# like every test that needs X.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_media PkgConfig::FFMPEG LABELS media-gl DISPLAY)
set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1)
