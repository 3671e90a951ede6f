# The renderer's stored GL program files.
lf_add_fuzzer(fuzz_programs ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_programs.cpp lf_gfx)
