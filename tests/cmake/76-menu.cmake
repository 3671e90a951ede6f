# The menu, its box cards, the settings screen and the game-service views
# over the built bundle's menu art, under the headless GL fixture.
if(TARGET lf_game AND TARGET lf_gl_test_support AND TARGET nibblo_bundle)
  lf_add_test_exe(lf_menu_gl_tests LIBS lf_game lf_gl_test_support DIRS common_gl/menu
    PROPERTIES ENVIRONMENT "LF_BUNDLE_DIR=${LF_BUNDLE_DIR}")
  if(TARGET lf_menu_gl_tests)
    add_dependencies(lf_menu_gl_tests nibblo_bundle)
    target_include_directories(lf_menu_gl_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_sources(lf_menu_gl_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common/support/GameTestSupport.cpp)
  endif()
endif()
