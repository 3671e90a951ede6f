# The particle preset reader (an instrumented copy of the preset records).
add_library(lf_particles_fuzz STATIC ${PROJECT_SOURCE_DIR}/lframework/visual/particles/ParticlePresets.cpp)
target_include_directories(lf_particles_fuzz PUBLIC ${PROJECT_SOURCE_DIR}/lframework)
target_compile_options(lf_particles_fuzz PRIVATE ${LF_FUZZ_FLAGS})
target_link_libraries(lf_particles_fuzz PUBLIC lf_ios lf_native lf_math)
lf_add_fuzzer(fuzz_particles ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_particles.cpp lf_particles_fuzz)
