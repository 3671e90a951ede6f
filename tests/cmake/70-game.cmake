# The game's GL-free state: box parameters, preferences and game state,
# boxes.
if(TARGET lf_game)
  lf_add_test_exe(lf_game_tests LIBS lf_game DIRS common)
endif()
