# cmake -DSOFFICE=... -DSOURCE=report.fods -DOUTPUT_DIR=... -P convert_report.cmake
# Runs LibreOffice once, headless, with a profile, home and temporary folder
# of its own in the build tree (a first start writes a fresh profile; nothing
# goes to the user's home), and fails the build when no workbook came out.
get_filename_component(name ${SOURCE} NAME_WE)
set(work ${OUTPUT_DIR}/lo-work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/home ${work}/tmp ${work}/run)
file(CHMOD ${work}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(REMOVE ${OUTPUT_DIR}/${name}.xls)
# timeout(1) signals its whole process group, so the office the launcher
# starts goes too when the conversion hangs.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
        HOME=${work}/home TMPDIR=${work}/tmp XDG_CACHE_HOME=${work}/home/.cache
        XDG_CONFIG_HOME=${work}/home/.config XDG_RUNTIME_DIR=${work}/run GSETTINGS_BACKEND=memory
        SAL_USE_VCLPLUGIN=svp --unset=DISPLAY
        timeout -k 10 300
        ${SOFFICE} --headless --invisible --nologo --norestore --nolockcheck
        -env:UserInstallation=file://${work}/profile
        --convert-to xls:MS\ Excel\ 97 --outdir ${OUTPUT_DIR} ${SOURCE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
file(REMOVE_RECURSE ${work})
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT_DIR}/${name}.xls)
    message(FATAL_ERROR "LibreOffice did not convert ${SOURCE} (status ${status}):\n${output}")
endif()
