# Drives LibreOffice through the helper; the template comes from the resource
# bundle and the test picture is a JPEG written with QtGui.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_platform tovarek_resources Qt5::Gui LABELS platform)
