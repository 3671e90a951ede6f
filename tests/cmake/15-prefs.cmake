# Preferences and the localised strings file. prefs_probe is a small program
# the tests start as a separate process against the same data folder.
if(TARGET lf_prefs)
  add_executable(prefs_probe ${CMAKE_CURRENT_SOURCE_DIR}/lframework/prefs_probe/PrefsProbe.cpp)
  target_link_libraries(prefs_probe PRIVATE lf_prefs)
  lf_add_test_exe(lf_prefs_tests LIBS lf_prefs DIRS lframework/prefs)
  if(TARGET lf_prefs_tests)
    target_compile_definitions(lf_prefs_tests PRIVATE LF_PREFS_PROBE="$<TARGET_FILE:prefs_probe>")
    add_dependencies(lf_prefs_tests prefs_probe)
  endif()
endif()
