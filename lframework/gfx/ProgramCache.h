#pragma once
// Linked GL programs kept across launches. A driver that offers program
// binaries (GL_OES_get_program_binary with at least one format) gives out
// the binary of a linked program; it is stored in the application's cache
// folder, and the next time a program is made from the same two sources on
// the same driver the binary is handed back to the driver instead of
// compiling the sources. That spares the launch the driver's compiler,
// whose first compile in a process costs tens of milliseconds and several
// MiB of memory even when the driver has the shaders in its own cache.
//
// One file per pair of sources, "programs/<hash of the sources>.bin" in
// the cache folder. The file carries a key (a hash of both sources and the
// driver's vendor, renderer and version strings), the binary's format, its
// length and a hash of its bytes, so that a truncated, damaged, foreign or
// stale file (another driver) is refused; the driver may still refuse a
// binary. Whatever is refused, the program is compiled from its sources and
// the file written again. Files are written atomically but not flushed to
// the disk (a cache: a file torn by a system crash is refused when read);
// a write that fails is not an error: it is told in one line on stderr, and
// no more programs are stored in that folder for the rest of the run (a
// full disk or a folder that cannot be written).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace program_cache {

using Digest = std::array<uint8_t, 32>;

// SHA-256 of the bytes.
Digest sha256(const void* bytes, size_t length);

// What a stored binary belongs to: both sources and the driver that made it.
Digest keyOf(std::string_view vertexSource, std::string_view fragmentSource, std::string_view vendor,
             std::string_view renderer, std::string_view version);
// Name of the file of a pair of sources (the same on every driver, so that
// another driver's binary is replaced rather than kept beside it).
std::string fileNameOf(std::string_view vertexSource, std::string_view fragmentSource);

// Largest binary stored or read.
constexpr size_t kMaxBinaryBytes = 16u << 20;

// The bytes of a file holding the binary for the key.
std::vector<uint8_t> encode(const Digest& key, uint32_t format, const uint8_t* binary, size_t length);

struct StoredBinary {
    uint32_t format = 0;
    const uint8_t* bytes = nullptr;  // inside the file's bytes
    size_t length = 0;
};
// The binary of a file made by encode for this key; nothing when the file
// is not one, is shorter or longer than it says, was made for another key,
// or its binary does not match its hash.
std::optional<StoredBinary> decode(const uint8_t* file, size_t size, const Digest& key);

// A linked program of the two sources: the stored binary when the driver
// takes it, otherwise compileLSH, whose binary is then stored. 0 when the
// sources do not build. Main thread, with the GL context current.
int linkedProgram(const char* vertexSource, const char* fragmentSource);

// Forgets what was learned of the driver (support, entry points, strings),
// for a context made after a context loss.
void forgetDriver();

// Programs made by linkedProgram in this process.
struct Counts {
    int compiled = 0;  // compiled from their sources
    int loaded = 0;    // loaded from a stored binary
    int stored = 0;    // binaries written
};
Counts counts();

}  // namespace program_cache
