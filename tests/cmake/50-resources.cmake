# Resource manager, pictures and element trees.
lf_add_test_exe(lf_resources_tests LIBS lf_resources DIRS lframework/core/resources)
lf_add_test_exe(lf_visual_res_tests LIBS lf_resources DIRS lframework/visual_res)
