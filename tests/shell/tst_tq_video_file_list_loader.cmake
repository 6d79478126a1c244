# The loader task needs only the recording library (and the shell's button,
# to check the class name the list recognises); building them from their own
# sources keeps this test independent of the rest of the shell (media,
# resources, widgets of the main window). The minimal platform plugin: the
# offscreen one leaks its screen at exit, which a sanitizer build reports.
tovarek_add_test(${name} SOURCES ${src}
    ${PROJECT_SOURCE_DIR}/tovarek/shell/tq_video_file_list_loader.cpp
    ${PROJECT_SOURCE_DIR}/tovarek/shell/tq_tool_button.cpp
    LIBS tovarek_library LABELS shell)
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=minimal)
