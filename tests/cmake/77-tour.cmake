# The tour: the game's application through the real shell at 2:3 (640 x 960
# and 1536 x 2304), 9:16 (720 x 1280), about 9:19.5 (600 x 1300) and 3:4
# (1536 x 2048), a scripted player through every screen, each screen checked
# from the element tree (tests/program_tour; scripts/tour.sh writes the
# pictures). Its own executable: it runs the game in test mode (resources
# load on the main thread), which stays on for the process. It checks layout,
# not memory, and a tablet-size tour under the sanitizers takes far longer
# than in the normal build, so only the normal build runs it.
if(TARGET nibblo AND TARGET nibblo_bundle AND NOT LF_SANITIZE)
  # A tablet-size tour draws some thousands of frames with the software
  # renderer (about half a minute of a processor): the bound only ends a
  # hang.
  lf_add_test_exe(lf_tour_tests LIBS lf_game lf_shell lf_autotest DIRS program_tour PROPERTIES TIMEOUT 1200)
  if(TARGET lf_tour_tests)
    add_dependencies(lf_tour_tests nibblo_bundle)
    target_compile_definitions(lf_tour_tests PRIVATE LF_TOUR_BUNDLE_DIR="${LF_BUNDLE_DIR}")
    target_include_directories(lf_tour_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    # The banner tests' local banner server, for the promotion screens.
    target_sources(lf_tour_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/lframework/helpers/Banners/BannerTestSupport.cpp)
    # Reading the curtain's awning back from a drawn frame.
    target_sources(lf_tour_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common_gl/art_support/AwningRows.cpp)
  endif()
endif()
