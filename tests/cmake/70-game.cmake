# The game: box parameters, preferences and game state, boxes, services,
# and the play field's logic (without a bundle: no pictures or element
# trees). The play-field tests step the game through the shell's fixed
# stepper and record sounds through a sound manager on OpenAL's
# null device.
if(TARGET lf_game)
  lf_add_test_exe(lf_game_tests LIBS lf_game DIRS common
    PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endif()
