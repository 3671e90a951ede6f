# Fonts: opening faces from memory and rasterising glyphs into the atlas;
# rich-text markup laid out with fonts of known metrics.
lf_add_fuzzer(fuzz_font ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_font.cpp lf_fonts lf_visual lf_resources)
lf_add_fuzzer(fuzz_richtext ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_richtext.cpp lf_text lf_fonts lf_visual lf_resources)
target_include_directories(fuzz_richtext PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
