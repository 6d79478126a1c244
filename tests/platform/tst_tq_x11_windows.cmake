# Talks to an X display through xcb, the test's own windows included. It gets
# a display of its own, never the user's: a private Xvfb without a window
# manager.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform tovarek_test_x11 Qt5::Gui LABELS platform DISPLAY)
