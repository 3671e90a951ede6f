# Tiled images, multi-quad drawers, primitives, layout boxes and text.
#
# lf_text_tests: layout boxes, line breaking, cutting, fitting and markup
# against fake fonts, without a graphics context.
# lf_text_gl_tests: pixel probes of the tiled images, drawers, rectangles,
# clipping areas and drawn text under the headless GL fixture.
lf_add_test_exe(lf_text_tests LIBS lf_text lf_resources
                DIRS lframework/visual/primitives/nogl lframework/visual/text/nogl)
if(TARGET lf_gl_test_support)
  lf_add_test_exe(lf_text_gl_tests LIBS lf_text lf_resources lf_gl_test_support
                  DIRS lframework/visual/primitives/gl lframework/visual/text/gl)
endif()
