# The allocator functions the game's programs put in front of the C
# library's (common/linux/AllocatorHooks.cpp), linked into a test program of
# their own as they are into the game's. Builds under a sanitizer that
# replaces the allocator leave them out (sys/SanitizerBuild.h): there the
# tests that need them skip, and the fork test runs on the block table
# alone.
if(TARGET nibblo_allocator_hooks)
  lf_add_test_exe(lf_allocator_hooks_tests LIBS nibblo_allocator_hooks lf_sys DIRS allocator_hooks)
endif()
