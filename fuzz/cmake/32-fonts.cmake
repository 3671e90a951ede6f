# Fonts: opening faces from memory and rasterising glyphs into the atlas
# (instrumented copies of the face, atlas page and shadow code; the rest of
# the framework links as built).
set(LF_FUZZ_FONT_DIR ${PROJECT_SOURCE_DIR}/lframework/visual/fonts)
add_library(lf_fonts_fuzz STATIC
  ${LF_FUZZ_FONT_DIR}/FontTTF.cpp
  ${LF_FUZZ_FONT_DIR}/FontTexture2D.cpp
  ${LF_FUZZ_FONT_DIR}/Atlas.cpp
  ${LF_FUZZ_FONT_DIR}/ShadowFont.cpp)
target_compile_options(lf_fonts_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_fonts_fuzz PUBLIC lf_fonts)
lf_add_fuzzer(fuzz_font ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_font.cpp lf_fonts_fuzz)
