# lf_image: byte-level picture decoders (PNG, raw container, PVR, DDS, JPEG,
# WebP). No GL, so fuzzers and GL-free tests use it without a context.
file(GLOB_RECURSE LF_IMAGE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/gfx/image/*.cpp)
add_library(lf_image STATIC ${LF_IMAGE_SOURCES})
target_include_directories(lf_image PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
pkg_check_modules(LF_WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(LF_TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
target_link_libraries(lf_image PUBLIC lf_core ZLIB::ZLIB PRIVATE PkgConfig::LF_WEBP PkgConfig::LF_TURBOJPEG)
