# Font tests.
#
# lf_fonts_tests: fonts without a graphics context: the skyline packer and
# atlas pages (CPU copies), shadows, the adapter, fallback chains and the
# glyph cache, bitmap fonts, FreeType faces of the installed DejaVu family,
# the fontconfig system font (linux/) and the font resource loaders.
# lf_fonts_gl_tests: glyphs and shadows drawn with the font shader under the
# headless GL fixture.
file(GLOB LF_FONT_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../lframework/visual/fonts/support/*.cpp)
lf_add_test_exe(lf_fonts_tests LIBS lf_fonts lf_text lf_resources DIRS lframework/visual/fonts/nogl lframework/visual/fonts/linux)
if(TARGET lf_fonts_tests)
  target_sources(lf_fonts_tests PRIVATE ${LF_FONT_TEST_SUPPORT})
  target_include_directories(lf_fonts_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../lframework/visual/fonts/support
    ${CMAKE_CURRENT_LIST_DIR}/../lframework/gfx/image)
  target_link_libraries(lf_fonts_tests PRIVATE lf_test_pictures)
endif()
if(TARGET lf_gl_test_support)
  lf_add_test_exe(lf_fonts_gl_tests LIBS lf_fonts lf_text lf_resources lf_gl_test_support DIRS lframework/visual/fonts/gl)
  if(TARGET lf_fonts_gl_tests)
    target_sources(lf_fonts_gl_tests PRIVATE ${LF_FONT_TEST_SUPPORT})
    target_include_directories(lf_fonts_gl_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../lframework/visual/fonts/support)
  endif()
endif()
