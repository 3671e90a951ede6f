# HTTP loaders against a local test server (python3 http.server, TLS with a
# certificate made by openssl at test time) and the store front over the
# local store layer.
# exit_probe is a small program the tests start to end a process while a
# download runs.
if(TARGET lf_net)
  add_executable(exit_probe ${CMAKE_CURRENT_SOURCE_DIR}/lframework/net_probe/ExitProbe.cpp)
  target_link_libraries(exit_probe PRIVATE lf_net)
  lf_add_test_exe(lf_net_tests LIBS lf_net DIRS lframework/net)
  if(TARGET lf_net_tests)
    target_compile_definitions(lf_net_tests PRIVATE LF_EXIT_PROBE="$<TARGET_FILE:exit_probe>")
    add_dependencies(lf_net_tests exit_probe)
  endif()
endif()
