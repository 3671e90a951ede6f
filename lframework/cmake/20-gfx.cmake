# Rendering core.
#
# lf_gfx_core: the GL-free part of the renderer (screen size arithmetic and
# pinned elements, the render-state stack, the drawing arithmetic), usable by
# tests and code that run without a graphics context.
# lf_gfx: everything at the top of gfx/ that talks to OpenGL ES 2.0 (shaders,
# immediate drawing, textures); links lf_gfx_core.
get_filename_component(LF_GFX_DIR ${CMAKE_CURRENT_LIST_DIR}/../gfx ABSOLUTE)

set(LF_GFX_CORE_SOURCES
  ${LF_GFX_DIR}/ScreenSizeMgr.cpp
  ${LF_GFX_DIR}/LGLBatch.cpp
  ${LF_GFX_DIR}/DrawLayout.cpp
)
add_library(lf_gfx_core STATIC ${LF_GFX_CORE_SOURCES})
target_link_libraries(lf_gfx_core PUBLIC lf_core)

file(GLOB LF_GFX_SOURCES CONFIGURE_DEPENDS ${LF_GFX_DIR}/*.cpp)
list(REMOVE_ITEM LF_GFX_SOURCES ${LF_GFX_CORE_SOURCES})
pkg_check_modules(LF_GLESV2 REQUIRED IMPORTED_TARGET glesv2)
add_library(lf_gfx STATIC ${LF_GFX_SOURCES})
target_link_libraries(lf_gfx PUBLIC lf_gfx_core lf_core PkgConfig::LF_GLESV2)
