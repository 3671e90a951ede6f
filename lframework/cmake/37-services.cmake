# lf_services: the game service front (sign-in, achievements, scores) with
# its offline progress files, the achievement registry and its notices, the
# cloud progress store and the analytics channels. The platform clients
# behind them are the project's own file-backed layers in linux/ folders.
file(GLOB_RECURSE LF_SERVICES_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/helpers/servicefiles/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/helpers/gamecenter/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/helpers/achievements/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/helpers/cloud/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/analytics/*.cpp
)
add_library(lf_services STATIC ${LF_SERVICES_SOURCES})
target_include_directories(lf_services PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lf_services PUBLIC lf_core lf_prefs lf_visual lf_resources nlohmann_json::nlohmann_json)
