# The launch benchmark's floor: open a GLES2 context, present once, end.
pkg_check_modules(LF_BENCH_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(LF_BENCH_GLES REQUIRED IMPORTED_TARGET glesv2)
add_executable(launch_floor ${CMAKE_CURRENT_SOURCE_DIR}/launch/MinimalGles.cpp)
target_link_libraries(launch_floor PRIVATE bench_window PkgConfig::LF_BENCH_GLES)
