# Fonts: lframework/visual/fonts is compiled into lf_visual (its glob is
# recursive). The TrueType faces need FreeType, the system font fontconfig.
# Fonts build charmaps as Images and read font files through the resource
# manager, both of lf_resources (which links lf_visual in turn; static
# libraries may depend on each other).
pkg_check_modules(LF_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(LF_FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
target_link_libraries(lf_visual PUBLIC PkgConfig::LF_FREETYPE PkgConfig::LF_FONTCONFIG lf_resources)
