# Tests of the repository's scripts: the layer check on planted trees and on
# this repository; the documents' check on a planted repository and on this
# one; the shell scripts' --help, job counts and missing-build messages
# (against stand-ins for cmake and ctest).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME check_layers_test
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_layers_test.py)
add_test(NAME check_docs_test
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_docs_test.py)
add_test(NAME scripts_test
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/scripts_test.py)
