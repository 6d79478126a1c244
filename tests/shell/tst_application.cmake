# Starts the real program, twice at a time, on a private X display: xvfb-run
# (no window manager) is put in front of the test as its launcher, and both
# the test and the program it starts use Qt's xcb platform there. The test
# reaches the program's windows through the platform layer's xcb code and
# looks at their geometry and stacking through xcb directly. It leaves a
# screenshot of the first start beside itself in the build tree.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform tovarek_test_x11 Qt5::Widgets LABELS shell)
add_dependencies(${name} tovarek)
target_compile_definitions(${name} PRIVATE
    TOVAREK_EXECUTABLE="$<TARGET_FILE:tovarek>"
    TOVAREK_SCREENSHOT="${CMAKE_CURRENT_BINARY_DIR}/first-start.png")
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1600x1000x24")
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb)
