# The preferences file reader, the strings file and XML documents.
lf_add_fuzzer(fuzz_prefs ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_prefs.cpp lf_prefs)
lf_add_fuzzer(fuzz_strings ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_strings.cpp lf_prefs)
