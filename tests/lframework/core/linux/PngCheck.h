#pragma once
// A strict reader for the PNG files the shell writes (8-bit RGBA, filter 0
// rows): checks the signature, chunk order and CRCs and inflates the data.
// Independent of the encoder so that the two check each other.

#include <cstdint>
#include <string>
#include <vector>

namespace apptest {

struct DecodedPng {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string error;  // empty when the file was read
};

DecodedPng readShellPng(const std::vector<uint8_t>& file);

}  // namespace apptest
