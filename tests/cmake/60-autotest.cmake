# Test harness: record schema, test manager, recording and playing a session
# through a real application (events through the analytics logger).
lf_add_test_exe(lf_autotest_tests LIBS lf_autotest lf_analytics DIRS lframework/autotest)
