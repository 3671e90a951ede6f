# The main thread's share of a large configuration list answer.
add_executable(bench_config_list ${CMAKE_CURRENT_LIST_DIR}/../ConfigListBench.cpp)
target_link_libraries(bench_config_list PRIVATE lf_game benchmark::benchmark)

# The main thread's share of showing a banner picture (hostile and largest
# pictures), checked by decoding against checked by the header.
add_executable(bench_banner_picture ${CMAKE_CURRENT_LIST_DIR}/../BannerPictureBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/TestPictures.cpp)
target_include_directories(bench_banner_picture PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_banner_picture PRIVATE lf_banners ZLIB::ZLIB benchmark::benchmark)
