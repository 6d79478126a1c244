# The real program, started by the test on a private X display (xvfb-run, no
# window manager) with a fake memory card aimed at through the environment;
# driven with xdotool and read back through xcb. Needs ffmpeg, mkfs.fat and
# xdotool.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform tovarek_test_x11 Qt5::Widgets LABELS shell)
add_dependencies(${name} tovarek)
target_compile_definitions(${name} PRIVATE TOVAREK_EXECUTABLE="$<TARGET_FILE:tovarek>")
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1600x1000x24")
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb TIMEOUT 600)
