# The game screen run through the shell in a headless window with the built
# bundle (tests/common_shell): the scripted game, the back button and focus,
# the ad-close reports and the audio switches. The harness sets the
# headless drivers and the bundle's place unless the environment has them.
if(TARGET lf_game AND TARGET nibblo_bundle)
  lf_add_test_exe(lf_game_run_tests LIBS lf_game lf_shell DIRS common_shell)
  if(TARGET lf_game_run_tests)
    add_dependencies(lf_game_run_tests nibblo_bundle)
    target_compile_definitions(lf_game_run_tests PRIVATE LF_RUN_BUNDLE_DIR="${LF_BUNDLE_DIR}")
  endif()
endif()
