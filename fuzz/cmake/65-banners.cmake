# The banner feed readers and banner systems.
lf_add_fuzzer(fuzz_banners ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_banners.cpp lf_banners)
