/*
 * Tests the program cache's file format without a GL context: its own SHA-256, the key and file
 * name derived from shader sources and driver strings, and the encode/decode pair. encode writes a
 * header carrying a magic, a version, the key, the binary format, the binary's length and a hash
 * of the binary, then the binary itself. decode is expected to hand the binary back for a whole
 * file with the expected key and to refuse it otherwise. The damage cases poke fixed byte offsets
 * of that header (0, 4, 44 to 47 and 50), so they must follow any change to its layout.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gfx/ProgramCache.h"

namespace {

using program_cache::Digest;

// Two lower-case hex digits per byte, the form the expected digests are written in. snprintf needs
// three bytes: two digits and the terminator.
std::string hex(const Digest& d) {
    std::string s;
    char two[3];
    for (uint8_t b : d) {
        std::snprintf(two, sizeof two, "%02x", b);
        s += two;
    }
    return s;
}

TEST(ProgramCacheFile, Sha256GivesTheKnownDigestsAcrossBlockBoundaries) {
    struct Case {
        std::string message;
        const char* digest;
    };
    // Messages of 55, 56 and 64 bytes test padding. 55 + 1 padding byte + 8 length bytes is
    // exactly 64, one block. 56 needs a second block, and 64 fills a block with data alone. The
    // million 'a's run the compression over many blocks.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // The longest message whose length still fits in its last block,
        // the first that needs one more, and exactly one block.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // The trace shows only the length, since the largest message is a million characters.
        SCOPED_TRACE(c.message.size());
        EXPECT_EQ(hex(program_cache::sha256(c.message.data(), c.message.size())), c.digest);
    }
}

TEST(ProgramCacheFile, KeysAndNamesTellSourcesAndDriversApart) {
    // Some of these keys differ only in where one text ends and the next begins ("verte" +
    // "xfragment", "vendor" + "renderer"). Plain concatenation would hash those alike, so keyOf
    // must keep the texts apart.
    const Digest base = program_cache::keyOf("vertex", "fragment", "vendor", "renderer", "1.0");
    // Any one text changed, or a character moved from one text to the next,
    // gives another key.
    const Digest others[] = {
        program_cache::keyOf("vertex ", "fragment", "vendor", "renderer", "1.0"),
        program_cache::keyOf("vertex", "fragmenT", "vendor", "renderer", "1.0"),
        program_cache::keyOf("vertex", "fragment", "vendor2", "renderer", "1.0"),
        program_cache::keyOf("vertex", "fragment", "vendor", "renderer", "1.1"),
        program_cache::keyOf("vertex", "fragment", "vendor", "Renderer", "1.0"),
        program_cache::keyOf("verte", "xfragment", "vendor", "renderer", "1.0"),
        program_cache::keyOf("vertex", "fragment", "vendorrenderer", "", "1.0"),
    };
    std::set<Digest> all{base};
    for (const Digest& d : others) all.insert(d);
    // The set counts distinct digests: seven others plus base must give eight, so no two collide.
    // The repeated call shows the same inputs always give the same key.
    EXPECT_EQ(all.size(), std::size(others) + 1);
    EXPECT_EQ(program_cache::keyOf("vertex", "fragment", "vendor", "renderer", "1.0"), base);

    // The file's name follows the sources only.
    const std::string name = program_cache::fileNameOf("vertex", "fragment");
    // The name is 32 lower-case hex characters and ".bin". find_first_not_of returning 32 proves
    // the first 32 are all hex digits. Vendor, renderer and version take no part in it, so telling
    // drivers apart falls to the key stored inside the file.
    EXPECT_EQ(name.size(), 32u + 4u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), 32u);
    EXPECT_EQ(name.substr(32), ".bin");
    EXPECT_NE(program_cache::fileNameOf("verte", "xfragment"), name);
    // Swapping the two sources changes the name, so their order counts.
    EXPECT_NE(program_cache::fileNameOf("fragment", "vertex"), name);
}

TEST(ProgramCacheFile, AFileGivesItsBinaryBackOnlyWhenWholeAndForItsKey) {
    const Digest key = program_cache::keyOf("v", "f", "vendor", "renderer", "1.0");
    const Digest otherKey = program_cache::keyOf("v", "f", "vendor", "renderer", "2.0");
    // 3000 bytes of the pattern i*7+3 (mod 256). The length needs two bytes, and a flipped byte
    // anywhere changes the data.
    std::vector<uint8_t> binary(3000);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = uint8_t(i * 7 + 3);
    // 0x8741 is only checked to come back unchanged as the stored format.
    const std::vector<uint8_t> good = program_cache::encode(key, 0x8741, binary.data(), binary.size());

    const auto stored = program_cache::decode(good.data(), good.size(), key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->format, 0x8741u);
    EXPECT_EQ(std::vector<uint8_t>(stored->bytes, stored->bytes + stored->length), binary);

    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each case spoils a copy of the good file in one way, and decode must refuse every one.
    const Case cases[] = {
        {"empty", [](std::vector<uint8_t>& f) { f.clear(); }},
        {"header only", [](std::vector<uint8_t>& f) { f.resize(f.size() - 3000); }},
        {"one byte short", [](std::vector<uint8_t>& f) { f.pop_back(); }},
        {"one byte more", [](std::vector<uint8_t>& f) { f.push_back(0); }},
        {"another key",
         [&](std::vector<uint8_t>& f) { f = program_cache::encode(otherKey, 0x8741, binary.data(), binary.size()); }},
        {"another magic", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"another version", [](std::vector<uint8_t>& f) { f[4] = 2; }},
        {"a byte of the binary changed", [](std::vector<uint8_t>& f) { f[f.size() - 100] ^= 1; }},
        {"a byte of the binary's hash changed", [](std::vector<uint8_t>& f) { f[50] ^= 0x80; }},
        // The length says less, and the file is cut to match it.
        {"length and file shortened together",
         [](std::vector<uint8_t>& f) {
             // Bytes 44 to 47 hold the binary's length, low byte first; 3000 leaves 46 and 47 at
             // zero. 2000 is written as 0xd0, 0x07, and the file is cut by 1000 bytes so that
             // length and size agree. The binary's hash no longer matches the shortened data.
             f[44] = uint8_t(2000 & 0xff);
             f[45] = uint8_t(2000 >> 8);
             f.resize(f.size() - 1000);
         }},
        {"zero length",
         [&](std::vector<uint8_t>& f) { f = program_cache::encode(key, 0x8741, binary.data(), 0); }},
        // A length far beyond the file (a 32-bit wrap must not pass).
        {"length beyond the file",
         [](std::vector<uint8_t>& f) {
             // Reads as 0xffffffff, about four billion bytes, against a file of a few thousand.
             f[44] = f[45] = f[46] = f[47] = 0xff;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> file = good;
        c.damage(file);
        EXPECT_FALSE(program_cache::decode(file.data(), file.size(), key));
    }
    // A null buffer of length zero is refused like the empty file.
    EXPECT_FALSE(program_cache::decode(nullptr, 0, key));
}

}  // namespace
