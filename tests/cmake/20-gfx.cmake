# Rendering core tests.
#
# lf_gfx_tests: GL-free logic (screen size manager, render-state stack,
# drawing arithmetic), no graphics context.
# lf_gl_test_support: the headless GL fixture (SDL2 offscreen driver, an
# OpenGL ES 2.0 context on Mesa, an RGBA framebuffer object, pixel read-back,
# draw-call counting), shared by every render test; see
# support_gl/GLTestSupport.h.
# lf_gfx_gl_tests: shaders and immediate drawing under that fixture.
lf_add_test_exe(lf_gfx_tests LIBS lf_gfx DIRS lframework/gfx/nogl)

pkg_check_modules(LF_TEST_SDL2 REQUIRED IMPORTED_TARGET sdl2)
file(GLOB_RECURSE LF_GL_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../support_gl/*.cpp)
add_library(lf_gl_test_support STATIC ${LF_GL_TEST_SUPPORT})
target_include_directories(lf_gl_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(lf_gl_test_support PUBLIC lf_test_support lf_gfx PkgConfig::LF_TEST_SDL2)

lf_add_test_exe(lf_gfx_gl_tests LIBS lf_gl_test_support DIRS lframework/gfx/gl)
