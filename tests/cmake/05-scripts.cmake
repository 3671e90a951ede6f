# Tests of the repository's scripts: the layer check on planted trees and on
# this repository.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME check_layers_test
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check_layers_test.py)
