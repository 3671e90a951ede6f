#pragma once
// The asset manifest (assets/manifest.xml) and the atlas art files
// (assets/art/<stem>.xml) as the asset compiler reads them. Every reader
// error is reported as "file:line: message" through BuildError.

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetc {

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws BuildError with "file:line: message".
[[noreturn]] void fail(const std::string& file, int line, const std::string& message);

enum class Kind { Atlas, Tree, Sound, Music, Font, Strings, Binary };

struct Quad {
    std::string name;
    int w = 0, h = 0;      // size in 640 x 960 pixels
    int ox = 0, oy = 0;    // drawing offset in 640 x 960 pixels
    int flags = 0;
    std::string tmpl;      // SVG template name (assets/art/templates/<tmpl>.svg)
    std::map<std::string, std::string> params;
    int line = 0;          // line in the art file
};

struct Timeline {
    int index = 0;
    std::string name;
};

struct Resource {
    int id = 0;
    std::string set;       // SET_... name
    Kind kind = Kind::Binary;
    std::string file;      // bundle file name; for atlases the stem
    std::string pack;      // pack it belongs to (empty: none)
    int line = 0;
    // atlas
    int quadCount = 0;
    int w = 0, h = 0;      // 640 x 960 entry, pixels
    int hdW = 0, hdH = 0;  // 1536 x 2048 entry, pixels
    // tree
    std::vector<Timeline> timelines;
    std::vector<std::string> elements;
    // font collection
    int shadow = 0, shadowX = 0, shadowY = 0;
    std::string intensity;
    int face = 0;
    std::string faceSize;
    // binary
    std::string source;

    // The set name without its prefix (SET_IMG_ for atlases, SET_FX_ for
    // trees, SET_ otherwise).
    std::string shortName() const;
    std::string atlasFile(bool hd) const { return file + (hd ? "_1536_2048.raw" : "_640_960.raw"); }
};

struct Pack {
    std::string name;
    std::vector<int> ids;
};

struct Preset {
    int index = 0;
    std::string name;
};

struct Manifest {
    std::string path;
    std::vector<Resource> resources;  // index = resource id
    std::vector<Pack> packs;
    std::vector<Preset> presets;
    std::string fontCharacters;

    const Resource* byStem(const std::string& stem) const;
};

Manifest readManifest(const std::string& path);

// Texel formats of the stored atlas, by their raw container codes.
enum class TexelFormat { Rgba8888 = 0, Rgb565 = 1 };

struct ArtFile {
    std::string path;
    std::vector<Quad> quads;
    // <atlas format="rgb565">: 16-bit texels without alpha, for atlases
    // whose every quad is opaque; the default is premultiplied RGBA.
    TexelFormat format = TexelFormat::Rgba8888;
    int line = 0;  // line of the root element
};

// Reads assets/art/<stem>.xml and checks it against the manifest's quad
// count.
ArtFile readArt(const std::string& path, const Resource& atlas);

// Reads a whole file; BuildError when it cannot be read.
std::string readFile(const std::string& path);
// Writes a file through a temporary file in the same folder and a rename,
// so that a failed build never leaves a half-written output. When
// onlyIfChanged is set and the file already holds these bytes it is left
// untouched (its time stamp too).
void writeFileAtomic(const std::string& path, const std::string& bytes, bool onlyIfChanged = false);

bool isIdentifier(const std::string& s);

}  // namespace assetc
