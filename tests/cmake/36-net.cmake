# HTTP loaders against a local test server (python3 http.server, TLS with a
# certificate made by openssl at test time) and the store front over the
# local store layer.
if(TARGET lf_net)
  lf_add_test_exe(lf_net_tests LIBS lf_net DIRS lframework/net)
endif()
