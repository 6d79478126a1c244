# Shows its windows on the "offscreen" platform, whose window states and
# geometry behave like a desktop's. Qt 5.15's offscreen plugin never frees its
# screen, which the sanitizer build's leak check reports at exit, so that
# build runs the test on the "minimal" platform instead.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell LABELS shell)
if(TOVAREK_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
endif()
