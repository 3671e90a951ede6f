# Textures under the headless GL fixture.
if(TARGET lf_gl_test_support)
  lf_add_test_exe(lf_texture_gl_tests
    LIBS lf_gl_test_support lf_gfx lf_image lf_test_pictures PkgConfig::LF_TEST_PNG PkgConfig::LF_TEST_WEBP PkgConfig::LF_TEST_TURBOJPEG ZLIB::ZLIB
    DIRS lframework/gfx/textures)
endif()
