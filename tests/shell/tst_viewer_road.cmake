# The viewer's road end to end on a private X display (xvfb-run, no window
# manager), with the real window, player, list and map in the test process;
# each test function runs in a child process of its own. Needs ffmpeg and
# mkfs.fat for the recordings and the fake card.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell LABELS shell)
set(launcher xvfb-run -a -s "-screen 0 1600x1000x24")
# Mesa's driver preloaded in the sanitizer build, as for the program tests
# (see CMakeLists.txt here).
if(TOVAREK_SANITIZE AND MESA_SWRAST_DRIVER)
    list(APPEND launcher env LD_PRELOAD=${MESA_SWRAST_DRIVER})
endif()
set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb TIMEOUT 600)
