# Files of the service layers read back from the data folder: achievement
# progress, the game service's settings and lists, the cloud store, the
# local notifications and the local store's products and purchases.
lf_add_fuzzer(fuzz_achievements ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_achievements.cpp lf_gamecenter lf_servicefiles)
lf_add_fuzzer(fuzz_gameservice ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_gameservice.cpp lf_gamecenter lf_servicefiles)
lf_add_fuzzer(fuzz_cloud ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_cloud.cpp lf_cloud lf_servicefiles)
lf_add_fuzzer(fuzz_notifications ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_notifications.cpp lf_native lf_servicefiles)
lf_add_fuzzer(fuzz_store ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_store.cpp lf_net)
