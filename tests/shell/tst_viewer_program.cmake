# The real program, started by the test on a private X display with a fake
# memory card aimed at through the environment; driven with xdotool and read
# back through xcb. Needs ffmpeg, mkfs.fat and xdotool.
tovarek_add_program_test(${name} ${src})
set_tests_properties(${name} PROPERTIES TIMEOUT 600)
