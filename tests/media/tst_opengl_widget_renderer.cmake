# Needs an X display with OpenGL: runs on a private one (Mesa's software GL),
# like every test that needs X. Without xvfb-run the test does not start, and
# CTest names the missing program.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_media PkgConfig::FFMPEG LABELS media-gl DISPLAY)
set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT LIBGL_ALWAYS_SOFTWARE=1)
