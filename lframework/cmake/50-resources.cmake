# Resources: the resource manager (core/resources), pictures, animations and
# element trees from XML or protobuf (visual_res).

find_package(Protobuf REQUIRED)

# Generated message classes of the element-tree schema (lite runtime).
# The generated files land under generated/visual_res/flashproto/ and are
# included as "visual_res/flashproto/ElementSerialization.pb.h".
set(LF_ELEMENTPROTO_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${LF_ELEMENTPROTO_DIR})
add_library(lf_elementproto STATIC)
protobuf_generate(
  TARGET lf_elementproto
  LANGUAGE cpp
  PROTOS ${CMAKE_CURRENT_SOURCE_DIR}/visual_res/flashproto/ElementSerialization.proto
  PROTOC_OUT_DIR ${LF_ELEMENTPROTO_DIR}
)
target_include_directories(lf_elementproto PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_link_libraries(lf_elementproto PUBLIC protobuf::libprotobuf-lite)
# Generated code is not ours to warn about.
target_compile_options(lf_elementproto PRIVATE -w)

file(GLOB_RECURSE LF_RESOURCES_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/core/resources/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/visual_res/*.cpp
)
add_library(lf_resources STATIC ${LF_RESOURCES_SOURCES})
target_include_directories(lf_resources PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lf_resources PUBLIC lf_elementproto lf_core)
foreach(dep lf_prefs lf_visual lf_gfx lf_gfx_core)
  if(TARGET ${dep})
    target_link_libraries(lf_resources PUBLIC ${dep})
  endif()
endforeach()
