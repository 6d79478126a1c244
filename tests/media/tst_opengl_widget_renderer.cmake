# Needs an X display with OpenGL: runs under a private Xvfb (Mesa's software
# GL) through xvfb-run. Without xvfb-run it runs as is and skips when no GL
# context can be made.
add_executable(${name} ${src})
target_link_libraries(${name} PRIVATE Qt5::Test tovarek_test_support tovarek_media PkgConfig::FFMPEG)
find_program(XVFB_RUN xvfb-run)
set(gl_test_command $<TARGET_FILE:${name}>)
# Mesa unloads its driver before the leak check at exit, and what the
# driver's globals held then looks leaked from an unknown module, which no
# suppression can name. Preloaded, the driver stays mapped to the end.
find_file(MESA_SWRAST_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri NO_DEFAULT_PATH)
if(TOVAREK_SANITIZE AND MESA_SWRAST_DRIVER)
    set(gl_test_command env LD_PRELOAD=${MESA_SWRAST_DRIVER} ${gl_test_command})
endif()
if(XVFB_RUN)
    add_test(NAME ${name} COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${gl_test_command})
else()
    add_test(NAME ${name} COMMAND ${gl_test_command})
endif()
set_tests_properties(${name} PROPERTIES LABELS "media-gl" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1")
