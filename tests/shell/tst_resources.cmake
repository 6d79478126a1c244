# Needs only the bundle and widgets (the style sheet is applied to a
# QApplication), no display.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_resources Qt5::Widgets LABELS shell)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
