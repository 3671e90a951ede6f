# The box configuration reader (an instrumented copy of the box parameters
# and their reader).
add_library(lf_boxconfig_fuzz STATIC
  ${PROJECT_SOURCE_DIR}/common/classes/game/BoxParameters/BoxParameters.cpp
  ${PROJECT_SOURCE_DIR}/common/classes/game/BoxParameters/MapParser.cpp)
target_include_directories(lf_boxconfig_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/common ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_boxconfig_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_boxconfig_fuzz PUBLIC lf_ios lf_native lf_math)
lf_add_fuzzer(fuzz_boxconfig ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_boxconfig.cpp lf_boxconfig_fuzz)
