# Test harness: the record schema (lf_autotestproto, generated for the lite
# runtime), the controls, the test manager and the recording facade
# (lf_autotest).

find_package(Protobuf REQUIRED)

# The generated files land under generated/autotest/proto/ and are included
# as "autotest/proto/AutotestRecord.pb.h".
set(LF_AUTOTESTPROTO_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${LF_AUTOTESTPROTO_DIR})
add_library(lf_autotestproto STATIC)
protobuf_generate(
  TARGET lf_autotestproto
  LANGUAGE cpp
  PROTOS ${CMAKE_CURRENT_SOURCE_DIR}/autotest/proto/AutotestRecord.proto
  PROTOC_OUT_DIR ${LF_AUTOTESTPROTO_DIR}
)
target_include_directories(lf_autotestproto PUBLIC ${LF_AUTOTESTPROTO_DIR})
target_link_libraries(lf_autotestproto PUBLIC protobuf::libprotobuf-lite)
# Generated code is not ours to warn about.
target_compile_options(lf_autotestproto PRIVATE -w)

file(GLOB LF_AUTOTEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/autotest/*.cpp)
add_library(lf_autotest STATIC ${LF_AUTOTEST_SOURCES})
target_include_directories(lf_autotest PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lf_autotest PUBLIC lf_autotestproto lf_app protobuf::libprotobuf-lite)
