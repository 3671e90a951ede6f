# The achievement progress file reader (an instrumented copy of the codec and
# of the bounded JSON helpers it uses).
add_library(lf_services_fuzz STATIC
  ${PROJECT_SOURCE_DIR}/lframework/helpers/gamecenter/AchievementProgressFile.cpp
  ${PROJECT_SOURCE_DIR}/lframework/helpers/servicefiles/ServiceFiles.cpp)
target_include_directories(lf_services_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_services_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_services_fuzz PUBLIC lf_ios lf_native lf_math)
lf_add_fuzzer(fuzz_achievements ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_achievements.cpp lf_services_fuzz)
