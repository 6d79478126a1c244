# Talks to an X display through xcb, the test's own windows included. It gets
# a display of its own, never the user's: xvfb-run starts a private Xvfb
# (without a window manager) for the run, put in front of the test program as
# its launcher.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform tovarek_test_x11 Qt5::Gui LABELS platform)
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1280x1024x24")
