# The game: box parameters, preferences and game state, boxes, services,
# and the play field's logic (without a bundle: no pictures or element
# trees). The play-field tests step the game through the shell's fixed
# stepper and record sounds through a sound manager on OpenAL's
# null device.
if(TARGET lf_game)
  lf_add_test_exe(lf_game_tests LIBS lf_game DIRS common)
  # The three players' table plays 360 runs of up to ten game minutes: about
  # a minute and a half on an idle machine, several on a busy one.
  lf_test_timeout(lf_game_tests TuningTest.TheThreePlayersTable 1800)
endif()

# lf_add_bundle_gl_test(name DIR dir [SOURCES files]):
# a test executable of the game's screens drawn over the built bundle's art
# under the headless GL fixture, from the tests in dir, with the game's
# test support (common/support/GameTestSupport.cpp) and any further
# sources. The tests find the bundle through LF_BUNDLE_DIR. Nothing is
# declared without the game, the fixture or the bundle.
function(lf_add_bundle_gl_test name)
  cmake_parse_arguments(B "" "DIR" "SOURCES" ${ARGN})
  if(NOT (TARGET lf_game AND TARGET lf_gl_test_support AND TARGET nibblo_bundle))
    return()
  endif()
  lf_add_test_exe(${name} LIBS lf_game lf_gl_test_support DIRS ${B_DIR} PROPERTIES ENVIRONMENT "LF_BUNDLE_DIR=${LF_BUNDLE_DIR}")
  if(TARGET ${name})
    add_dependencies(${name} nibblo_bundle)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common/support/GameTestSupport.cpp ${B_SOURCES})
  endif()
endfunction()
