# Service files, game service, achievements, cloud progress and analytics,
# with their shared test support.
lf_add_test_exe(lf_services_tests LIBS lf_servicefiles lf_gamecenter lf_achievements lf_cloud lf_analytics
  DIRS lframework/helpers/servicefiles lframework/helpers/gamecenter lframework/helpers/achievements
       lframework/helpers/cloud lframework/analytics)
target_sources(lf_services_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../lframework/helpers/ServicesTestSupport.cpp)
