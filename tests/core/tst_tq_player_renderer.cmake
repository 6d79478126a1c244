# The player's renderer choice on a real X display: a private Xvfb (no GPU;
# Mesa's software GL behind its GLX) started by xvfb-run in front of the test,
# Qt's xcb platform. Plays a recording made by the ffmpeg command.
tovarek_add_test(${name}
    SOURCES ${src} ${CMAKE_SOURCE_DIR}/tests/media/media_clips.cpp
    LIBS tovarek_core
    LABELS core)
target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/media)
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1280x1024x24")
set_tests_properties(${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=xcb)
