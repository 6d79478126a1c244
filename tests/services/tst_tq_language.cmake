# Builds Qt's standard file dialogs (never shown), so it needs widgets but no
# display: the "minimal" platform, which the sanitizer build's leak check
# accepts (Qt 5.15's offscreen plugin never frees its screen).
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_services Qt5::Widgets LABELS services)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
