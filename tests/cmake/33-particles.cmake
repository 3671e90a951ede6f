# Particle systems.
#
# lf_particles_tests: emission, motion, presets and their refusal, without a
# graphics context.
# lf_particles_gl_tests: bursts drawn under the headless GL fixture.
lf_add_test_exe(lf_particles_tests LIBS lf_particles lf_resources DIRS lframework/visual/particles/nogl)
if(TARGET lf_gl_test_support)
  lf_add_test_exe(lf_particles_gl_tests LIBS lf_particles lf_resources lf_gl_test_support DIRS lframework/visual/particles/gl)
endif()
