# The particle preset reader.
lf_add_fuzzer(fuzz_particles ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_particles.cpp lf_particles)
