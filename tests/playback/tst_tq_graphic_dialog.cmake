# The dialog's Save and Print reach the control panel, whose capture outputs
# use the player: link only once the player's library is built.
if(TARGET tovarek_core)
    tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_playback LABELS playback)
endif()
