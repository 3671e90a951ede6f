# A game played in real time through the real shell (bench/game): frame
# times on the game screen at a given window size.
pkg_check_modules(LF_BENCH_GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(LF_BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_executable(bench_game_frames ${CMAKE_CURRENT_SOURCE_DIR}/game/GameFrameBench.cpp)
target_link_libraries(bench_game_frames PRIVATE lf_game nibblo_allocator_hooks PkgConfig::LF_BENCH_GLES PkgConfig::LF_BENCH_SDL2)
if(TARGET lf_shell)
  target_link_libraries(bench_game_frames PRIVATE lf_shell)
endif()
add_dependencies(bench_game_frames nibblo_bundle)
