# The play field drawn over the bundle's art: a picture of each box mid-run
# (written to $LF_PLAYFIELD_SHOTS when set) and the frame time of the
# fullest scene the configuration allows.
lf_add_bundle_gl_test(lf_playfield_gl_tests DIR common_gl/play
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/common/support/PlayBot.cpp)
