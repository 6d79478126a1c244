# The accident report template ":/others/report.xls", converted at build time
# from the flat OpenDocument source report.fods by LibreOffice (the package
# libreoffice-calc-nogui). Included by resources/CMakeLists.txt.
find_program(TOVAREK_SOFFICE soffice)
if(NOT TOVAREK_SOFFICE)
    message(FATAL_ERROR "soffice not found: the report template is made with LibreOffice "
        "(libreoffice-calc-nogui, see scripts/install-deps)")
endif()

set(report_dir ${CMAKE_CURRENT_BINARY_DIR}/others)
set(report_xls ${report_dir}/report.xls)
add_custom_command(OUTPUT ${report_xls}
    COMMAND ${CMAKE_COMMAND}
        -DSOFFICE=${TOVAREK_SOFFICE}
        -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/others/report.fods
        -DOUTPUT_DIR=${report_dir}
        -P ${CMAKE_CURRENT_SOURCE_DIR}/others/convert_report.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/others/report.fods ${CMAKE_CURRENT_SOURCE_DIR}/others/convert_report.cmake
    COMMENT "Converting the report template with LibreOffice"
    VERBATIM)
tovarek_resource_group(others ${report_xls})
