# Needs only the bundle and widgets (the style sheet is applied to a
# QApplication), no display and no fonts. The "minimal" platform rather than
# "offscreen": Qt 5.15's offscreen plugin never frees its screen, which the
# sanitizer build's leak check reports at exit.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_resources Qt5::Widgets LABELS shell)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
