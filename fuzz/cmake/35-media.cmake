# The CAF reader and IMA4 decoder (an instrumented copy; no audio output).
add_library(lf_caf_fuzz STATIC
  ${PROJECT_SOURCE_DIR}/lframework/media/CafFile.cpp
  ${PROJECT_SOURCE_DIR}/lframework/media/Ima4.cpp)
target_include_directories(lf_caf_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_caf_fuzz PRIVATE ${LF_FUZZ_FLAGS})
lf_add_fuzzer(fuzz_caf ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_caf.cpp lf_caf_fuzz)
