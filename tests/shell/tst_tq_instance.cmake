# Works on X windows the test makes itself: a private Xvfb (no window manager)
# started by xvfb-run in front of the test program.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell tovarek_test_x11 LABELS shell)
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1280x1024x24")
# The box of showAlreadyRunning is a real X window there too.
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb)
