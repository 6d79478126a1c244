# Two processes on a private X display (xvfb-run in front of the test, Qt's
# xcb platform for everything): the restart helper changes the language and
# restarts, and the real program must come up in its place with the list.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform tovarek_test_x11 Qt5::Widgets LABELS shell)
add_dependencies(${name} tovarek tovarek_restart_helper)
target_compile_definitions(${name} PRIVATE
    TOVAREK_EXECUTABLE="$<TARGET_FILE:tovarek>"
    TOVAREK_RESTART_HELPER="$<TARGET_FILE:tovarek_restart_helper>")
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1600x1000x24")
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb)
