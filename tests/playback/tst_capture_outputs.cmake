# The capture outputs use the player: link only once its library is built.
if(TARGET tovarek_core)
    tovarek_add_test(${name} SOURCES ${src} LIBS tovarek_playback LABELS playback)
endif()
