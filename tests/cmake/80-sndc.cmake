# The sound builder: its parts (writers read back through the framework's CAF
# reader, parsers, mastering) and the game's rendered sound files in the
# bundle, also played through the mixer's loopback device.
if(TARGET lf_sndc AND TARGET lf_media)
  lf_add_test_exe(lf_sndc_tests LIBS lf_sndc lf_media DIRS tools/sndc)
  add_dependencies(lf_sndc_tests nibblo_sounds)
  target_compile_definitions(lf_sndc_tests PRIVATE
    LF_SOUND_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundle"
    LF_SOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}/assets/sound"
    LF_SOUNDFONT_PATH="${LF_SOUNDFONT}"
    SNDC_COMMAND="$<TARGET_FILE:sndc>")
  # The mixer's output of the game program itself, through the wave-file
  # driver.
  if(TARGET nibblo AND TARGET nibblo_bundle)
    add_dependencies(lf_sndc_tests nibblo nibblo_bundle)
    target_link_libraries(lf_sndc_tests PRIVATE lf_prefs)
    target_compile_definitions(lf_sndc_tests PRIVATE LF_NIBBLO_PATH="$<TARGET_FILE:nibblo>")
  endif()
endif()
