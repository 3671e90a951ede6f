# Widget tests.
#
# lf_widgets_tests: button press tracking, toggles, popup timing and the
# busy overlay, scroll dragging, inertia, bounce and snapping, without a
# graphics context.
# lf_widgets_gl_tests: pixel probes of button looks and of the scroll
# container's clipping under the headless GL fixture.
lf_add_test_exe(lf_widgets_tests LIBS lf_widgets lf_core DIRS lframework/visual/widgets/nogl)
lf_add_test_exe(lf_widgets_gl_tests LIBS lf_widgets lf_core lf_gl_test_support lf_test_pictures DIRS lframework/visual/widgets/gl)
