# Widgets: buttons, toggles, the scrollable container, popups and the busy
# overlay. They sit above the visual layer, the resources (pictures) and the
# application core (the view stack a popup is shown in).
get_filename_component(LF_WIDGETS_DIR ${CMAKE_CURRENT_LIST_DIR}/../visual/widgets ABSOLUTE)
file(GLOB_RECURSE LF_WIDGETS_SOURCES CONFIGURE_DEPENDS ${LF_WIDGETS_DIR}/*.cpp)
add_library(lf_widgets STATIC ${LF_WIDGETS_SOURCES})
target_link_libraries(lf_widgets PUBLIC lf_app lf_resources lf_visual lf_gfx lf_core)
