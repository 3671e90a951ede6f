// Stored GL program files are read from the cache folder: any bytes must be
// refused or give a binary lying inside the file, and a file that is taken
// must be exactly what storing that binary for that key writes. The key is
// taken from the input's own key field (when it has one), so that inputs
// get past the key check.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "gfx/ProgramCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    program_cache::Digest key{};
    if (size >= 40) std::copy(data + 8, data + 40, key.begin());
    const auto stored = program_cache::decode(data, size, key);
    if (stored) {
        fuzzsupport::check(stored->bytes >= data && stored->length <= size &&
                           stored->bytes + stored->length == data + size);
        const std::vector<uint8_t> again = program_cache::encode(key, stored->format, stored->bytes, stored->length);
        fuzzsupport::check(again == std::vector<uint8_t>(data, data + size));
    }
    // Another key never takes the same bytes.
    key[0] ^= 1;
    fuzzsupport::check(!program_cache::decode(data, size, key));
    return 0;
}
