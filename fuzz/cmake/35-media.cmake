# The CAF reader and IMA4 decoder (no audio output).
lf_add_fuzzer(fuzz_caf ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_caf.cpp lf_media)
