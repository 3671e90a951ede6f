# Test records: reading, checking and playing them.
lf_add_fuzzer(fuzz_autotest ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_autotest.cpp lf_autotest)
