# Widgets without a shown window: the "minimal" platform is enough, and
# unlike "offscreen" it leaves no screen behind for the sanitizer build's
# leak check.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_services LABELS services)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
