# The game's readers: the box configuration, the configuration list and
# document, and the house-ad settings.
lf_add_fuzzer(fuzz_boxconfig ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_boxconfig.cpp lf_game)
lf_add_fuzzer(fuzz_config ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_config.cpp lf_game)
lf_add_fuzzer(fuzz_houseads ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_houseads.cpp lf_game)
