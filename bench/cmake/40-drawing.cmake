# Sprite throughput of the element tree (frames per second of N moving
# blended sprites, headless 640 x 960 window); bench/compare-sprites.sh runs
# it side by side with a plain sprite program.
add_executable(bench_sprites ${CMAKE_CURRENT_LIST_DIR}/../SpriteBench.cpp)
target_link_libraries(bench_sprites PRIVATE lf_images PkgConfig::LF_BENCH_SDL2)
