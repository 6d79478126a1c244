# The viewer's road end to end on a private X display (no window manager),
# with the real window, player, list and map in the test process; each test
# function runs in a child process of its own. Needs ffmpeg and mkfs.fat for
# the recordings and the fake card.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell LABELS shell DISPLAY SCREEN 1600x1000)
set_tests_properties(${name} PROPERTIES TIMEOUT 600)
