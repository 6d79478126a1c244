# The viewer's road end to end on a private X display (xvfb-run, no window
# manager), with the real window, player, list and map in the test process;
# each test function runs in a child process of its own. Needs ffmpeg and
# mkfs.fat for the recordings and the fake card.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell LABELS shell)
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1600x1000x24")
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb TIMEOUT 600)
