# Pixel probes of the house ads (overlays and banner bars) under the
# headless GL fixture. The GL-free ad tests are part of lf_game_tests.
if(TARGET lf_game AND TARGET lf_gl_test_support)
  lf_add_test_exe(lf_ads_gl_tests LIBS lf_game lf_gl_test_support DIRS common_gl/helpers/ad)
endif()
