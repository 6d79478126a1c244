tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_CURRENT_SOURCE_DIR}/media_clips.cpp
    LIBS tovarek_media
    LABELS media)
