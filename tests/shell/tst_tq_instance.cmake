# Works on X windows the test makes itself, on a private display (no window
# manager); the box of showAlreadyRunning is a real X window there too.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell tovarek_test_x11 LABELS shell DISPLAY)
