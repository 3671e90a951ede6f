# Visual layer tests.
#
# lf_visual_tests: element tree, timelines, touch routing, actions, timed
# callbacks and view transitions without a graphics context.
# lf_visual_gl_tests: pixel probes of drawn elements, touch zones against the
# drawn pixels and cross-fades, under the headless GL fixture.
lf_add_test_exe(lf_visual_tests LIBS lf_visual DIRS lframework/visual/nogl)
lf_add_test_exe(lf_visual_gl_tests LIBS lf_visual lf_gl_test_support DIRS lframework/visual/gl)
