# Shows its windows on the "offscreen" platform, whose window states and
# geometry behave like a desktop's ("minimal" does not keep them: a window
# restored at the top edge stays where Qt's frame allowance put it). Qt
# 5.15's offscreen plugin never frees its screen; the sanitizer build's leak
# check suppresses that plugin, which needs whole allocation stacks (the
# system libraries have no frame pointers for the fast unwinder to follow).
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_shell LABELS shell)
if(TOVAREK_SANITIZE)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0")
endif()
