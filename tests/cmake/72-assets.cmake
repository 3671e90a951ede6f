# The built bundle: every pack loads through the resource manager at both
# resolutions, atlases, trees, strings and presets agree with the
# catalogue; the asset compiler's outputs are reproducible and its errors
# name the source.
if(TARGET lf_game AND TARGET nibblo_bundle)
  lf_add_test_exe(lf_asset_tests LIBS lf_game lf_image DIRS assets
    PROPERTIES ENVIRONMENT "LF_BUNDLE_DIR=${LF_BUNDLE_DIR}")
  if(TARGET lf_asset_tests)
    add_dependencies(lf_asset_tests nibblo_bundle assetc)
    target_compile_definitions(lf_asset_tests PRIVATE
      LF_ASSETC_PATH="$<TARGET_FILE:assetc>"
      LF_ASSETS_SOURCE_DIR="${PROJECT_SOURCE_DIR}/assets"
      LF_BUILT_BUNDLE_DIR="${LF_BUNDLE_DIR}")
  endif()
endif()
