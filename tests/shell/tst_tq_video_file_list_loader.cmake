# The loader task needs only the recording library; building it from its own
# sources keeps this test independent of the rest of the shell (media,
# resources, widgets of the main window).
tovarek_add_test(${name} SOURCES ${src}
    ${PROJECT_SOURCE_DIR}/tovarek/shell/tq_video_file_list_loader.cpp
    ${PROJECT_SOURCE_DIR}/tovarek/shell/tq_tool_button.cpp
    LIBS tovarek_library LABELS shell)
