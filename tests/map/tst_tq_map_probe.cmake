# Links the clock stand-in, which takes the C library's clock functions'
# place for the whole program (Qt's included).
tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_CURRENT_SOURCE_DIR}/fake_clock.cpp
    LIBS tovarek_map tovarek_map_test_support ${CMAKE_DL_LIBS}
    LABELS map)
