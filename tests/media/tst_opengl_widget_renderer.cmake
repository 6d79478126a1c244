# Needs an X display with OpenGL: runs under a private Xvfb (Mesa's software
# GL) through xvfb-run, like every test that needs X. Without xvfb-run the test
# does not start, and CTest names the missing program.
add_executable(${name} ${src})
target_link_libraries(${name} PRIVATE Qt5::Test tovarek_test_support tovarek_media PkgConfig::FFMPEG)
set(gl_test_command $<TARGET_FILE:${name}>)
# Mesa unloads its driver before the leak check at exit, and what the
# driver's globals held then looks leaked from an unknown module, which no
# suppression can name. Preloaded, the driver stays mapped to the end.
find_file(MESA_SWRAST_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri NO_DEFAULT_PATH)
if(TOVAREK_SANITIZE AND MESA_SWRAST_DRIVER)
    set(gl_test_command env LD_PRELOAD=${MESA_SWRAST_DRIVER} ${gl_test_command})
endif()
add_test(NAME ${name} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" ${gl_test_command})
set_tests_properties(${name} PROPERTIES LABELS "media-gl" TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;LIBGL_ALWAYS_SOFTWARE=1")
