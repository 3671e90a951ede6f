# Application core and the Linux shell: the tests at the top of
# tests/lframework/core (other areas keep theirs in sub-folders) and those of
# core/linux. The shell tests open an SDL window with the offscreen driver;
# the headless-run test starts lf_shell_demo.
file(GLOB LF_APP_TEST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/lframework/core/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/lframework/core/linux/*.cpp)
if(LF_APP_TEST_SOURCES)
  add_executable(lf_app_tests ${LF_APP_TEST_SOURCES})
  target_link_libraries(lf_app_tests PRIVATE lf_test_support lf_core)
  add_dependencies(lf_app_tests lf_shell_demo)
  target_compile_definitions(lf_app_tests PRIVATE LF_SHELL_DEMO_PATH="$<TARGET_FILE:lf_shell_demo>")
  gtest_discover_tests(lf_app_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen" ${LF_TEST_SANITIZER_PROPERTIES})
endif()
