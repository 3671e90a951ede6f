# The banner feed and banner systems, against a local banner server
# (python3 http.server) started by the tests.
if(TARGET lf_banners)
  lf_add_test_exe(lf_banners_tests LIBS lf_banners DIRS lframework/helpers/Banners)
endif()
