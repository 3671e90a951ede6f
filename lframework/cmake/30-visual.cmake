# Visual layer: the element tree, timelines and key frames, touch dispatch,
# actions, timed callbacks and view transitions.
get_filename_component(LF_VISUAL_DIR ${CMAKE_CURRENT_LIST_DIR}/../visual ABSOLUTE)
file(GLOB_RECURSE LF_VISUAL_SOURCES CONFIGURE_DEPENDS ${LF_VISUAL_DIR}/*.cpp)
# Particles draw pictures from resources: their own library (55-particles).
list(FILTER LF_VISUAL_SOURCES EXCLUDE REGEX "/visual/particles/")
# The widgets form their own library (lf_widgets, 60-widgets.cmake).
list(FILTER LF_VISUAL_SOURCES EXCLUDE REGEX "/visual/widgets/")
add_library(lf_visual STATIC ${LF_VISUAL_SOURCES})
target_link_libraries(lf_visual PUBLIC lf_gfx lf_core)
