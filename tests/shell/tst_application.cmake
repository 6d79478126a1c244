# Starts the real program, twice at a time, on a private X display. The test
# reaches the program's windows through the platform layer's xcb code and
# looks at their geometry and stacking through xcb directly. It leaves a
# screenshot of the first start beside itself in the build tree.
tovarek_add_program_test(${name} ${src})
target_compile_definitions(${name} PRIVATE TOVAREK_SCREENSHOT="${CMAKE_CURRENT_BINARY_DIR}/first-start.png")
