# Element trees in XML and in protobuf form, built by the element factory.
lf_add_fuzzer(fuzz_elements_xml ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_elements_xml.cpp lf_factory lf_resources)
lf_add_fuzzer(fuzz_elements_pb ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_elements_pb.cpp lf_factory lf_resources)
