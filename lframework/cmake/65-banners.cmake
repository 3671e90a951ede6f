# lf_banners: the cross-promotion banner feed with its cache and the banner
# systems (helpers/Banners/).
file(GLOB_RECURSE LF_BANNERS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/helpers/Banners/*.cpp)
add_library(lf_banners STATIC ${LF_BANNERS_SOURCES})
target_include_directories(lf_banners PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lf_banners PUBLIC lf_net lf_services lf_resources lf_visual lf_prefs lf_core)
# The application opens a banner session on entering the foreground
# (Application.cpp includes the manager's header when it exists).
if(TARGET lf_app)
  target_link_libraries(lf_app PUBLIC lf_banners)
endif()
