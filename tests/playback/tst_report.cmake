# The report writer against a stand-in helper (every road, no office needed)
# and against LibreOffice itself; the template comes from the resource bundle.
tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_playback LABELS playback)
target_compile_definitions(${name} PRIVATE
    REPORT_FAKE_HELPER="${CMAKE_CURRENT_SOURCE_DIR}/tst_report_fake_helper.py")
