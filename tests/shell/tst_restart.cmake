# Two processes on a private X display: the restart helper changes the
# language and restarts, and the real program must come up in its place with
# the list.
tovarek_add_program_test(${name} ${src} DEPENDS tovarek_restart_helper)
target_compile_definitions(${name} PRIVATE TOVAREK_RESTART_HELPER="$<TARGET_FILE:tovarek_restart_helper>")
