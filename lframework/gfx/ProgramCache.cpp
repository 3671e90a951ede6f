/*
 * Gives linked GL programs, loading a stored driver binary when the driver supports
 * GL_OES_get_program_binary and compiling from source otherwise. Each binary is stored in the
 * cache folder under a name hashed from the two sources. Its header carries a key hashed from the
 * sources plus the driver's vendor, renderer and version, so after a driver change the old file
 * misses and is overwritten once the program is recompiled. A file must pass checks on magic,
 * version, key, length and a SHA-256 of the binary before the driver sees it. Driver facts are
 * looked up once and kept until forgetDriver, and counts reports how many programs were loaded,
 * compiled and stored.
 */
#include "gfx/ProgramCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gfx/GLExtensionFunctions.h"
#include "gfx/Shader.h"
#include "native/FileManager.h"
#include "native/Paths.h"
#include "sys/Files.h"

namespace program_cache {

namespace {

// ---- SHA-256 (FIPS 180-4)

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Every call here uses n between 2 and 25, so neither shift is by 32.
constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class Sha256 {
public:
    // Buffers bytes into 64-byte blocks and compresses each block as soon as it is full. total_
    // counts every byte added, for use as the length in finish.
    void add(const void* bytes, size_t length) {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        total_ += length;
        while (length > 0) {
            const size_t take = std::min(length, sizeof block_ - used_);
            std::memcpy(block_ + used_, p, take);
            used_ += take;
            p += take;
            length -= take;
            if (used_ == sizeof block_) {
                compress();
                used_ = 0;
            }
        }
    }

    Digest finish() {
        // The bit length is taken before padding, because the padding bytes below go through add
        // and raise total_.
        const uint64_t bits = total_ * 8;
        const uint8_t one = 0x80;
        add(&one, 1);
        const uint8_t zero = 0;
        while (used_ != 56) add(&zero, 1);
        uint8_t length[8];
        // The length is written big-endian, most significant byte first.
        for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
        add(length, 8);
        Digest out{};
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j) out[size_t(4 * i + j)] = uint8_t(state_[i] >> (24 - 8 * j));
        return out;
    }

private:
    void compress() {
        uint32_t w[64];
        // Reads 16 big-endian words from the block, and the loop below extends them to 64.
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(block_[4 * i]) << 24 | uint32_t(block_[4 * i + 1]) << 16 | uint32_t(block_[4 * i + 2]) << 8 |
                   uint32_t(block_[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t v[8];
        std::copy(state_, state_ + 8, v);
        for (int i = 0; i < 64; ++i) {
            const uint32_t s1 = rotr(v[4], 6) ^ rotr(v[4], 11) ^ rotr(v[4], 25);
            const uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const uint32_t t1 = v[7] + s1 + choose + kRound[i] + w[i];
            const uint32_t s0 = rotr(v[0], 2) ^ rotr(v[0], 13) ^ rotr(v[0], 22);
            const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            // Shifts v[0..6] up into v[1..7]; then v[4], which holds the old v[3], gains t1, and
            // v[0] takes the new value.
            std::copy_backward(v, v + 7, v + 8);
            v[4] += t1;
            v[0] = t1 + s0 + majority;
        }
        for (int i = 0; i < 8; ++i) state_[i] += v[i];
    }

    uint32_t state_[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    uint8_t block_[64] = {};
    size_t used_ = 0;
    uint64_t total_ = 0;
};

// Each text goes in with its length first, so that no two lists of texts
// hash the same bytes.
Digest hashOfTexts(std::initializer_list<std::string_view> texts) {
    Sha256 h;
    for (std::string_view t : texts) {
        uint8_t length[8];
        // Each length is 8 bytes, little-endian; a 3-byte text gives 03 00 00 00 00 00 00 00. So
        // {"ab","c"} and {"a","bc"} feed different bytes into the hash.
        for (int i = 0; i < 8; ++i) length[i] = uint8_t(uint64_t(t.size()) >> (8 * i));
        h.add(length, 8);
        h.add(t.data(), t.size());
    }
    return h.finish();
}

// ---- the file: magic, version, key, format, length, hash of the binary,
// then the binary; numbers little-endian

constexpr char kMagic[4] = {'L', 'F', 'P', 'B'};
constexpr uint32_t kVersion = 1;
// The header is 4+4+32+4+4+32 = 80 bytes: the key starts at offset 8, the format at 40, the length
// at 44, the hash at 48 and the binary at 80.
constexpr size_t kHeaderBytes = 4 + 4 + 32 + 4 + 4 + 32;

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Reads little-endian, the inverse of put32.
uint32_t get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// ---- the driver of the current context

struct Driver {
    // known means the fields below were looked up; usable means both binary entry points were
    // found.
    bool known = false;
    bool usable = false;
    PFNGLGETPROGRAMBINARYOESPROC getBinary = nullptr;
    PFNGLPROGRAMBINARYOESPROC loadBinary = nullptr;
    std::vector<GLenum> formats;
    std::string vendor, renderer, version;
};

Driver driver;
Counts made;

std::string text(GLenum name) {
    const GLubyte* s = glGetString(name);
    // A null answer becomes an empty string, so hasExtension simply finds nothing in it.
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool hasExtension(const std::string& extensions, std::string_view name) {
    // Only whole space-separated names count. A match inside a longer name is skipped, and the
    // search resumes one position further on.
    for (size_t at = extensions.find(name); at != std::string::npos; at = extensions.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || extensions[at - 1] == ' ') && (end == extensions.size() || extensions[end] == ' ')) return true;
    }
    return false;
}

const Driver& currentDriver() {
    // Looked up once; later calls return the kept facts until forgetDriver clears them.
    if (driver.known) return driver;
    driver = Driver{};
    driver.known = true;
    if (!hasExtension(text(GL_EXTENSIONS), "GL_OES_get_program_binary")) return driver;
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS_OES, &count);
    // A count outside 1..64 leaves usable false, so every program is compiled.
    if (count <= 0 || count > 64) return driver;
    driver.formats.assign(size_t(count), 0);
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS_OES, reinterpret_cast<GLint*>(driver.formats.data()));
    driver.getBinary = reinterpret_cast<PFNGLGETPROGRAMBINARYOESPROC>(gl_extension::function("glGetProgramBinaryOES"));
    driver.loadBinary = reinterpret_cast<PFNGLPROGRAMBINARYOESPROC>(gl_extension::function("glProgramBinaryOES"));
    driver.vendor = text(GL_VENDOR);
    driver.renderer = text(GL_RENDERER);
    driver.version = text(GL_VERSION);
    // usable is false unless both entry points were found.
    driver.usable = driver.getBinary && driver.loadBinary;
    return driver;
}

std::string cacheFolder() { return LNative::Paths::cachePath("programs"); }

// The program of the stored binary, or 0 when there is none the driver takes.
GLuint load(const Driver& d, const std::string& path, const Digest& key) {
    std::vector<uint8_t> file;
    // Reads at most a full header plus the largest allowed binary; a larger or unreadable file
    // counts as a miss.
    if (!LNative::FileManager::readBytes(path, file, kHeaderBytes + kMaxBinaryBytes)) return 0;
    const std::optional<StoredBinary> stored = decode(file.data(), file.size(), key);
    // A binary whose format the current driver does not list is never offered to it.
    if (!stored || std::find(d.formats.begin(), d.formats.end(), GLenum(stored->format)) == d.formats.end()) return 0;
    GLuint program = glCreateProgram();
    if (program == 0) return 0;
    d.loadBinary(program, GLenum(stored->format), stored->bytes, GLint(stored->length));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    // A binary the driver cannot use shows up as a failed link. The program is then deleted and 0
    // returned, so the caller compiles from source instead.
    if (linked == GL_TRUE) return program;
    glDeleteProgram(program);
    return 0;
}

// The cache folder where a store failed (a full disk, a folder that cannot
// be made or written): that failure is told in one line, and the programs
// of the rest of the run are not stored there.
std::string failedFolder;

void store(const Driver& d, GLuint program, const std::string& path, const Digest& key) {
    const std::string folder = cacheFolder();
    // The comparison runs on every call, so only the folder that failed is skipped.
    if (folder == failedFolder) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH_OES, &length);
    // Binaries longer than kMaxBinaryBytes are not written, because load and decode would refuse
    // them anyway.
    if (length <= 0 || size_t(length) > kMaxBinaryBytes) return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLsizei got = 0;
    GLenum format = 0;
    d.getBinary(program, length, &got, &format, binary.data());
    // A got value outside 1..length means nothing usable came back.
    if (got <= 0 || got > length) return;
    const std::vector<uint8_t> file = encode(key, format, binary.data(), size_t(got));
    if (LNative::FileManager::makeFolders(folder) &&
        LSys::writeAtomically(path, file.data(), file.size(), LSys::Flush::no)) {
        ++made.stored;
        return;
    }
    failedFolder = folder;
    std::fprintf(stderr, "The GL programs cannot be stored in %s; they are compiled from their sources\n",
                 folder.c_str());
}

}  // namespace

Digest sha256(const void* bytes, size_t length) {
    Sha256 h;
    h.add(bytes, length);
    return h.finish();
}

Digest keyOf(std::string_view vertexSource, std::string_view fragmentSource, std::string_view vendor,
             std::string_view renderer, std::string_view version) {
    return hashOfTexts({vertexSource, fragmentSource, vendor, renderer, version});
}

std::string fileNameOf(std::string_view vertexSource, std::string_view fragmentSource) {
    // The name depends only on the two sources, so each source pair has a single file and a
    // recompile after a driver change overwrites it.
    const Digest d = hashOfTexts({vertexSource, fragmentSource});
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    // Hex of the first 16 digest bytes gives 32 characters, high nibble first; a first byte of
    // 0x3f yields '3' then 'f'.
    for (size_t i = 0; i < 16; ++i) {
        name += kHex[d[i] >> 4];
        name += kHex[d[i] & 15];
    }
    return name + ".bin";
}

std::vector<uint8_t> encode(const Digest& key, uint32_t format, const uint8_t* binary, size_t length) {
    // Begins with the magic and appends the remaining fields in header order; the reserve covers
    // the whole file.
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.reserve(kHeaderBytes + length);
    put32(out, kVersion);
    out.insert(out.end(), key.begin(), key.end());
    put32(out, format);
    put32(out, uint32_t(length));
    const Digest hash = sha256(binary, length);
    out.insert(out.end(), hash.begin(), hash.end());
    out.insert(out.end(), binary, binary + length);
    return out;
}

std::optional<StoredBinary> decode(const uint8_t* file, size_t size, const Digest& key) {
    // Rejects a null or too-short file and one with the wrong magic or version.
    if (!file || size < kHeaderBytes || std::memcmp(file, kMagic, 4) != 0 || get32(file + 4) != kVersion) return std::nullopt;
    // A key from other sources or from another driver counts as a miss.
    if (std::memcmp(file + 8, key.data(), key.size()) != 0) return std::nullopt;
    StoredBinary stored;
    stored.format = get32(file + 40);
    stored.length = get32(file + 44);
    // The stored length must be nonzero, within kMaxBinaryBytes, and exactly the bytes after the
    // header. A 1000-byte binary needs a file of exactly 1080 bytes.
    if (stored.length == 0 || stored.length > kMaxBinaryBytes || size - kHeaderBytes != stored.length) return std::nullopt;
    // bytes points into file, so it stays valid only while the caller keeps that buffer.
    stored.bytes = file + kHeaderBytes;
    const Digest hash = sha256(stored.bytes, stored.length);
    // A binary damaged on disk fails here, before it reaches the driver.
    if (std::memcmp(file + 48, hash.data(), hash.size()) != 0) return std::nullopt;
    return stored;
}

int linkedProgram(const char* vertexSource, const char* fragmentSource) {
    // Null sources give 0, the name of no program.
    if (!vertexSource || !fragmentSource) return 0;
    const Driver& d = currentDriver();
    // Without binary support, programs are compiled and nothing is read or stored.
    if (!d.usable) {
        ++made.compiled;
        return compileLSH(vertexSource, fragmentSource);
    }
    // The path depends on the sources alone, while the key also covers the driver; a file written
    // under another driver therefore fails decode.
    const std::string path = cacheFolder() + "/" + fileNameOf(vertexSource, fragmentSource);
    const Digest key = keyOf(vertexSource, fragmentSource, d.vendor, d.renderer, d.version);
    if (GLuint program = load(d, path, key)) {
        ++made.loaded;
        return int(program);
    }
    ++made.compiled;
    const int program = compileLSH(vertexSource, fragmentSource);
    // Only a successful compile is stored, and the program is returned whether or not storing
    // succeeds.
    if (program) store(d, GLuint(program), path, key);
    return program;
}

// Clears the kept facts so that the next linkedProgram looks them up again from whatever context
// is current then.
void forgetDriver() { driver = Driver{}; }

Counts counts() { return made; }

}  // namespace program_cache
