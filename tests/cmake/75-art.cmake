# The game's art as built into the bundle: every atlas quad drawn at both
# resolutions, seamless wall tiles, and every element tree's timelines
# playing to their end (lf_art_gl_tests, headless GL). lf_art_review writes
# the review pictures (scripts/art-review.sh); it is not part of the suite.
if(TARGET lf_game AND TARGET lf_gl_test_support AND TARGET nibblo_bundle)
  add_library(lf_art_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/../common_gl/art_support/ArtBundle.cpp
                                         ${CMAKE_CURRENT_LIST_DIR}/../common_gl/art_support/AwningRows.cpp)
  target_link_libraries(lf_art_test_support PUBLIC lf_game)
  # The bundle is found through a compiled-in path: a list of environment
  # variables in a test property does not survive test discovery.
  target_compile_definitions(lf_art_test_support PRIVATE LF_ART_BUNDLE_DIR="${LF_BUNDLE_DIR}")
  lf_add_test_exe(lf_art_gl_tests LIBS lf_game lf_art_test_support lf_gl_test_support DIRS common_gl/art)
  add_dependencies(lf_art_gl_tests nibblo_bundle)
  file(GLOB LF_ART_REVIEW_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../common_gl/art_review/*.cpp)
  add_executable(lf_art_review EXCLUDE_FROM_ALL ${LF_ART_REVIEW_SOURCES})
  target_link_libraries(lf_art_review PRIVATE lf_test_support lf_art_test_support lf_gl_test_support lf_game lf_core)
  add_dependencies(lf_art_review nibblo_bundle)
endif()
