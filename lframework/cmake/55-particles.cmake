# Particle systems (visual/particles): the classic emitter element and the
# JSON preset system. They show pictures of resources, so they sit on top of
# lf_resources rather than inside lf_visual.
file(GLOB_RECURSE LF_PARTICLES_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/visual/particles/*.cpp)
add_library(lf_particles STATIC ${LF_PARTICLES_SOURCES})
target_link_libraries(lf_particles PUBLIC lf_resources lf_visual lf_gfx lf_core)
