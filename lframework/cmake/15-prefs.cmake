# lf_prefs: the preferences (typed settings with their file store) and the
# localised strings file. No GL; the application core and the resource
# manager link it.
file(GLOB_RECURSE LF_PREFS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/prefs/*.cpp)
add_library(lf_prefs STATIC ${LF_PREFS_SOURCES})
target_include_directories(lf_prefs PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lf_prefs PUBLIC lf_core ZLIB::ZLIB)
