# Application core: the application object and its facade, the root-view
# proxy, the view stack and the input manager (lf_app), and the Linux
# platform shell over SDL2 (lf_shell).
get_filename_component(LF_APP_DIR ${CMAKE_CURRENT_LIST_DIR}/../core ABSOLUTE)

file(GLOB LF_APP_SOURCES CONFIGURE_DEPENDS ${LF_APP_DIR}/*.cpp)
pkg_check_modules(LF_APP_GLESV2 REQUIRED IMPORTED_TARGET glesv2)
add_library(lf_app STATIC ${LF_APP_SOURCES})
target_include_directories(lf_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# Managers built by other areas are linked when those areas exist.
target_link_libraries(lf_app PUBLIC
  $<TARGET_NAME_IF_EXISTS:lf_resources>
  $<TARGET_NAME_IF_EXISTS:lf_media>
  $<TARGET_NAME_IF_EXISTS:lf_prefs>
  $<TARGET_NAME_IF_EXISTS:lf_native>
  $<TARGET_NAME_IF_EXISTS:lf_visual>
  $<TARGET_NAME_IF_EXISTS:lf_gfx>
  $<TARGET_NAME_IF_EXISTS:lf_gfx_core>
  lf_core
  PkgConfig::LF_APP_GLESV2)

file(GLOB LF_SHELL_SOURCES CONFIGURE_DEPENDS ${LF_APP_DIR}/linux/*.cpp)
pkg_check_modules(LF_SHELL_SDL2 REQUIRED IMPORTED_TARGET sdl2)
add_library(lf_shell STATIC ${LF_SHELL_SOURCES})
target_link_libraries(lf_shell PUBLIC lf_app PkgConfig::LF_SHELL_SDL2 ZLIB::ZLIB)

# A framework demo: the shell running a plain application with an empty
# root view (headless runs, screenshots).
add_executable(lf_shell_demo ${LF_APP_DIR}/linux/demo/ShellDemo.cpp)
target_link_libraries(lf_shell_demo PRIVATE lf_shell)
