# The banner feed readers and banner systems (an instrumented copy; the
# picture loading of banners and the network manager are left out).
set(LF_BANNERS_FUZZ_DIR ${PROJECT_SOURCE_DIR}/lframework/helpers/Banners)
add_library(lf_banners_fuzz STATIC
  ${LF_BANNERS_FUZZ_DIR}/BannerFeed.cpp
  ${LF_BANNERS_FUZZ_DIR}/BaseBanner.cpp
  ${LF_BANNERS_FUZZ_DIR}/BaseBannerSystem.cpp
  ${LF_BANNERS_FUZZ_DIR}/CurtainBannerSystem.cpp
  ${LF_BANNERS_FUZZ_DIR}/InterstitialBannerSystem.cpp
  ${LF_BANNERS_FUZZ_DIR}/MoreGamesBannerSystem.cpp)
target_include_directories(lf_banners_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_banners_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_banners_fuzz PUBLIC lf_net lf_prefs lf_images lf_math lf_native lf_ios)
lf_add_fuzzer(fuzz_banners ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_banners.cpp lf_banners_fuzz)
