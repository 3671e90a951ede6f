# Game service, achievements, cloud progress and analytics.
if(TARGET lf_services)
  lf_add_test_exe(lf_services_tests LIBS lf_services DIRS lframework/services)
endif()
