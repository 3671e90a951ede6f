// assetc: the asset compiler. Reads the text sources under assets/ and
// writes the bundle files and the generated resource catalogue.
//
//   assetc catalogue <assets-dir> <out-dir>
//       res_gen/Resources.h and res_gen/Resources.cpp under out-dir
//       (rewritten only when their text changes).
//   assetc strings <assets-dir> <bundle-dir>
//       checks the strings file and copies it into the bundle.
//   assetc list <assets-dir>
//       prints the atlas stems, one a line.
//
// Every error is printed as "file:line: message" and ends the run with
// status 1; outputs are written through temporary files and renames, so a
// failed run never leaves a half-written file.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Catalogue.h"
#include "Manifest.h"
#include "Pack.h"

using namespace assetc;

namespace {

void makeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

const Resource* stringsResource(const Manifest& m) {
    for (const Resource& r : m.resources)
        if (r.kind == Kind::Strings) return &r;
    return nullptr;
}

CatalogueInput loadAll(const std::string& assets, const Manifest& m) {
    CatalogueInput in;
    in.manifest = &m;
    in.art.resize(m.resources.size());
    in.layouts.resize(m.resources.size());
    for (const Resource& r : m.resources) {
        if (r.kind != Kind::Atlas) continue;
        in.art[r.id] = readArt(assets + "/art/" + r.file + ".xml", r);
        in.layouts[r.id] = layoutAtlas(r, in.art[r.id]);
    }
    if (const Resource* s = stringsResource(m))
        in.strings = readStrings(assets + "/strings/" + s->file, m.fontCharacters, s->quadCount);
    return in;
}

int usage() {
    std::fprintf(stderr, "usage: assetc catalogue <assets-dir> <out-dir>\n       assetc list <assets-dir>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string cmd = argv[1];
    const std::string assets = argv[2];
    try {
        Manifest m = readManifest(assets + "/manifest.xml");
        if (cmd == "list" && argc == 3) {
            for (const Resource& r : m.resources)
                if (r.kind == Kind::Atlas) std::printf("%s\n", r.file.c_str());
            return 0;
        }
        if (cmd == "catalogue" && argc == 4) {
            CatalogueInput in = loadAll(assets, m);
            std::string out = std::string(argv[3]) + "/res_gen";
            makeDirs(out);
            writeFileAtomic(out + "/Resources.h", catalogueHeader(in), true);
            writeFileAtomic(out + "/Resources.cpp", catalogueSource(in), true);
            return 0;
        }
        if (cmd == "strings" && argc == 4) {
            const Resource* r = stringsResource(m);
            if (!r) throw BuildError(m.path + ":0: the manifest has no strings resource");
            std::string src = assets + "/strings/" + r->file;
            readStrings(src, m.fontCharacters, r->quadCount);
            writeFileAtomic(std::string(argv[3]) + "/" + r->file, readFile(src));
            return 0;
        }
        return usage();
    } catch (const BuildError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
