# Sound and movie playback: CAF/IMA4 decoding without audio output, and the
# mixer rendered through an OpenAL loopback device (no driver needed).
if(TARGET lf_media)
  lf_add_test_exe(lf_media_tests LIBS lf_media DIRS lframework/media)
endif()
