# Network and store: HTTP(S) loaders over libcurl and the store front with
# its local store layer (net/, Linux parts in net/linux/).
get_filename_component(LF_NET_DIR ${CMAKE_CURRENT_LIST_DIR}/../net ABSOLUTE)
file(GLOB_RECURSE LF_NET_SOURCES CONFIGURE_DEPENDS ${LF_NET_DIR}/*.cpp)
pkg_check_modules(LF_CURL REQUIRED IMPORTED_TARGET libcurl)
add_library(lf_net STATIC ${LF_NET_SOURCES})
target_include_directories(lf_net PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# lf_resources (defined by a later fragment) gives the bundle folder.
target_link_libraries(lf_net PUBLIC lf_prefs lf_resources lf_core PRIVATE PkgConfig::LF_CURL)
