# The promotion elements (curtain, more-games list, promotion interstitial)
# under the headless GL fixture, over the screens' made-up atlases and the
# local banner server of the banner tests.
if(TARGET lf_game AND TARGET lf_gl_test_support)
  lf_add_test_exe(lf_promo_gl_tests LIBS lf_game lf_gl_test_support DIRS common_gl/helpers/banners)
  if(TARGET lf_promo_gl_tests)
    target_sources(lf_promo_gl_tests PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/common_gl/classes/common/ScreenWorld.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/lframework/helpers/Banners/BannerTestSupport.cpp)
  endif()
endif()
