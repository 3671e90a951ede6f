# The play field drawn over the bundle's art: a picture of each box mid-run
# (written to $LF_PLAYFIELD_SHOTS when set) and the frame time of the
# fullest scene the configuration allows.
if(TARGET lf_game AND TARGET lf_gl_test_support AND TARGET nibblo_bundle)
  lf_add_test_exe(lf_playfield_gl_tests LIBS lf_game lf_gl_test_support DIRS common_gl/play
    PROPERTIES ENVIRONMENT "LF_BUNDLE_DIR=${LF_BUNDLE_DIR};SDL_VIDEODRIVER=offscreen;ALSOFT_DRIVERS=null")
  if(TARGET lf_playfield_gl_tests)
    add_dependencies(lf_playfield_gl_tests nibblo_bundle)
    target_include_directories(lf_playfield_gl_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_sources(lf_playfield_gl_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/common/support/GameTestSupport.cpp
                                                 ${CMAKE_CURRENT_SOURCE_DIR}/common/support/PlayBot.cpp)
  endif()
endif()
