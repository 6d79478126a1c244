# Not a test of its own: the first of the two processes of tst_restart, a
# window with the title-bar buttons over the shell's language path.
add_executable(tovarek_restart_helper ${src})
target_link_libraries(tovarek_restart_helper PRIVATE tovarek_shell)
