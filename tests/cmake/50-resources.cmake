# Resource manager, pictures and element trees.
lf_add_test_exe(lf_resources_tests LIBS lf_resources lf_text DIRS lframework/resources)
# Element trees without pictures: no graphics context.
lf_add_test_exe(lf_factory_tests LIBS lf_resources lf_text DIRS lframework/visual/factory)
# Pictures, animations and trees drawn under the headless GL fixture.
if(TARGET lf_gl_test_support)
  lf_add_test_exe(lf_images_gl_tests LIBS lf_resources lf_text lf_gl_test_support lf_test_pictures
                  DIRS lframework/visual/images/gl)
endif()
