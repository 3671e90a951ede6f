# GL-free tests of the picture decoders.
pkg_check_modules(LF_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LF_TEST_WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(LF_TEST_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
lf_add_test_exe(lf_image_tests
  LIBS lf_image PkgConfig::LF_TEST_PNG PkgConfig::LF_TEST_WEBP PkgConfig::LF_TEST_TURBOJPEG ZLIB::ZLIB
  DIRS lframework/gfx/image)
