# The stand-in screen saver is served over QtDBus from the test itself.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform Qt5::DBus LABELS platform)
