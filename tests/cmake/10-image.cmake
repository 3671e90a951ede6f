# GL-free tests of the picture decoders.
pkg_check_modules(LF_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(LF_TEST_WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(LF_TEST_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# lf_test_pictures: the builders of small test pictures (PNG files chunk by
# chunk or through libpng, JPEG files, raw containers; lframework/gfx/image/TestPictures.h)
# for the tests of the picture decoders, textures, fonts and drawing.
add_library(lf_test_pictures STATIC ${CMAKE_CURRENT_LIST_DIR}/../lframework/gfx/image/TestPictures.cpp)
target_link_libraries(lf_test_pictures PUBLIC lf_test_support PkgConfig::LF_TEST_PNG PkgConfig::LF_TEST_TURBOJPEG ZLIB::ZLIB)
lf_add_test_exe(lf_image_tests
  LIBS lf_image PkgConfig::LF_TEST_PNG PkgConfig::LF_TEST_WEBP PkgConfig::LF_TEST_TURBOJPEG ZLIB::ZLIB
  DIRS lframework/gfx/image)
