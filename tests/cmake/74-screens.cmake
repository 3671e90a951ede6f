# The game's widget kit and screens under the headless GL fixture, against
# made-up atlases and fonts (tests/common_gl/classes).
if(TARGET lf_game AND TARGET lf_gl_test_support)
  lf_add_test_exe(lf_screens_gl_tests LIBS lf_game lf_gl_test_support DIRS common_gl/classes)
endif()
