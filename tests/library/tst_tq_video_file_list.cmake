# The test needs a QApplication (the main window's progress signal lives on
# a widget). The offscreen platform plugin leaks its screen at exit, which
# the sanitizer build reports as a leak; the minimal plugin does not. The
# bundled catalogues give the type names in both languages.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_library tovarek_resources LABELS library)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
