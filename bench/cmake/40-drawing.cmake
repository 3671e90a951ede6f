# Drawing throughput of the element tree against plain references:
# bench_sprites (frames per second of N moving blended sprites, headless
# 640 x 960 window; bench/compare-sprites.sh runs it side by side with a
# plain sprite program).
add_executable(bench_sprites ${CMAKE_CURRENT_LIST_DIR}/../SpriteBench.cpp)
target_link_libraries(bench_sprites PRIVATE lf_images bench_window)

# A laid-out paragraph drawn again every frame; with SDL2_ttf present, the
# plain reference that draws the same paragraph from a texture.
add_executable(bench_text ${CMAKE_CURRENT_LIST_DIR}/../TextBench.cpp)
target_include_directories(bench_text PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(bench_text PRIVATE lf_text bench_window)
pkg_check_modules(LF_BENCH_SDL2_TTF IMPORTED_TARGET SDL2_ttf)
if(LF_BENCH_SDL2_TTF_FOUND)
  add_executable(bench_text_reference ${CMAKE_CURRENT_LIST_DIR}/../reference/TtfParagraphReference.cpp)
  target_link_libraries(bench_text_reference PRIVATE PkgConfig::LF_BENCH_SDL2_TTF bench_window)
endif()
