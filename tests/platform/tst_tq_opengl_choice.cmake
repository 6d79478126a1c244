# Makes real OpenGL contexts on an X display: a private one (Mesa's software
# GL behind its GLX).
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform Qt5::Gui LABELS platform DISPLAY)
