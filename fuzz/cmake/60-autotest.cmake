# Test records: reading, checking and playing them (instrumented copies of
# the controls and the test manager; the generated schema code as built).
add_library(lf_autotest_fuzz STATIC
  ${PROJECT_SOURCE_DIR}/lframework/autotest/Control.cpp
  ${PROJECT_SOURCE_DIR}/lframework/autotest/TestManager.cpp)
target_include_directories(lf_autotest_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_autotest_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_autotest_fuzz PUBLIC lf_autotestproto)
lf_add_fuzzer(fuzz_autotest ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_autotest.cpp lf_autotest_fuzz)
