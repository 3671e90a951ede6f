# The game screen run through the shell in a headless window with the built
# bundle (tests/common_shell): the scripted game, the back button and focus,
# the ad-close reports and the audio switches.
if(TARGET lf_game AND TARGET nibblo_bundle)
  lf_add_test_exe(lf_game_run_tests LIBS lf_game DIRS common_shell
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null;LF_BUNDLE_DIR=${LF_BUNDLE_DIR}")
  if(TARGET lf_game_run_tests)
    add_dependencies(lf_game_run_tests nibblo_bundle)
  endif()
endif()
