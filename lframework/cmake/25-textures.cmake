# Textures (gfx/Texture2D.cpp, compiled into lf_gfx) decode their pictures
# through lf_image.
if(TARGET lf_gfx)
  target_link_libraries(lf_gfx PUBLIC lf_image)
endif()
