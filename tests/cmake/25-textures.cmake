# Textures under the headless GL fixture.
if(TARGET lf_gl_test_support)
  lf_add_test_exe(lf_texture_gl_tests
    LIBS lf_gl_test_support lf_gfx lf_image PkgConfig::LF_TEST_PNG PkgConfig::LF_TEST_WEBP PkgConfig::LF_TEST_TURBOJPEG ZLIB::ZLIB
    DIRS lframework/gfx/textures
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
  target_sources(lf_texture_gl_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../lframework/gfx/image/TestPictures.cpp)
endif()
