# The list recognises the sender of a folder scan by the tool button's class
# name, so the test clicks a real one from the services. The minimal platform
# plugin: the offscreen one leaks its screen at exit, which a sanitizer build
# reports.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_library tovarek_services LABELS library)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
