# Needs an X display with OpenGL: runs under a private Xvfb (Mesa's software
# GL) through xvfb-run. Without xvfb-run it runs as is and skips when no GL
# context can be made.
add_executable(${name} ${src})
target_link_libraries(${name} PRIVATE Qt5::Test tovarek_test_support tovarek_media PkgConfig::FFMPEG)
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${name}>)
else()
    add_test(NAME ${name} COMMAND ${name})
endif()
set_tests_properties(${name} PROPERTIES LABELS "media-gl" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1")
