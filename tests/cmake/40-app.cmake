# Application core: the tests at the top of tests/lframework/core (other
# areas keep theirs in sub-folders) and those of core/linux (the PNG writer).
# The application support (a test application, recording views) and the
# strict PNG reader are shared with the shell tests; the application tests
# make a GL context current through SDL themselves.
add_library(lf_app_test_support STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/lframework/core/AppTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lframework/core/linux/PngCheck.cpp)
target_link_libraries(lf_app_test_support PUBLIC lf_test_support lf_core PkgConfig::LF_TEST_SDL2 ZLIB::ZLIB)

file(GLOB LF_APP_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/lframework/core/*Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lframework/core/linux/*Test.cpp)
add_executable(lf_app_tests ${LF_APP_TEST_SOURCES})
target_link_libraries(lf_app_tests PRIVATE lf_app_test_support)
lf_discover_tests(lf_app_tests)

# The Linux shell (tests/lframework/shell): the shell tests open an SDL
# window with the offscreen driver; the headless-run test starts
# lf_shell_demo.
file(GLOB LF_SHELL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/lframework/shell/linux/*.cpp)
add_executable(lf_shell_tests ${LF_SHELL_TEST_SOURCES})
target_link_libraries(lf_shell_tests PRIVATE lf_app_test_support lf_shell)
add_dependencies(lf_shell_tests lf_shell_demo)
target_compile_definitions(lf_shell_tests PRIVATE LF_SHELL_DEMO_PATH="$<TARGET_FILE:lf_shell_demo>")
lf_discover_tests(lf_shell_tests)
