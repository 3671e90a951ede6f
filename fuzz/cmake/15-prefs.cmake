# The preferences file reader (an instrumented copy of the file store).
add_library(lf_prefs_fuzz STATIC ${PROJECT_SOURCE_DIR}/lframework/core/prefs/linux/PreferencesFile.cpp)
target_include_directories(lf_prefs_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_prefs_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_prefs_fuzz PUBLIC lf_ios lf_native ZLIB::ZLIB)
lf_add_fuzzer(fuzz_prefs ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_prefs.cpp lf_prefs_fuzz)
