# The game's readers: the box configuration, the configuration list and
# document, and the house-ad settings.
lf_add_fuzzer(fuzz_boxconfig ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_boxconfig.cpp lf_game)
lf_add_fuzzer(fuzz_config ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_config.cpp lf_game)
lf_add_fuzzer(fuzz_houseads ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_houseads.cpp lf_game)
# The house-ad views look for an application object; the fuzzer has none.
target_sources(fuzz_houseads PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/support/NoApplication.cpp)
