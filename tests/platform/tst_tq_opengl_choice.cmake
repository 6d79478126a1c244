# Makes real OpenGL contexts on an X display: a private Xvfb (Mesa's software
# GL behind its GLX) started by xvfb-run in front of the test program.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform Qt5::Gui LABELS platform)
set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "xvfb-run;-a;-s;-screen 0 1280x1024x24")
