// assetc: the asset compiler. Reads the text sources under assets/ and
// writes the bundle files and the generated resource catalogue.
//
//   assetc catalogue <assets-dir> <out-dir>
//       res_gen/Resources.h and res_gen/Resources.cpp under out-dir
//       (rewritten only when their text changes).
//   assetc strings <assets-dir> <bundle-dir>
//       checks the strings file and copies it into the bundle.
//   assetc atlas <assets-dir> <stem> <bundle-dir> [<depfile>]
//       both raw files of the atlas; the depfile lists the sources read.
//   assetc sheet <assets-dir> <stem> <out-dir>
//       <stem>.png and <stem>_hd.png: contact sheets of both entries.
//   assetc tree <assets-dir> <file.pb> <bundle-dir>
//       the element tree from assets/trees/<stem>.xml.
//   assetc data <assets-dir> <bundle-dir>
//       the particle presets (checked JSON), maps/config.xml (checked XML)
//       and the binary resources copied from their sources.
//   assetc list <assets-dir>
//       prints the atlas stems, one a line.
//
// Every error is printed as "file:line: message" and ends the run with
// status 1; outputs are written through temporary files and renames, so a
// failed run never leaves a half-written file.

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Catalogue.h"
#include "Manifest.h"
#include "Pack.h"
#include "Atlas.h"
#include "Tree.h"

#include <nlohmann/json.hpp>
#include <tinyxml.h>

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

void writeDepfile(const std::string& depfile, const std::string& target, const std::set<std::string>& deps) {
    std::string text = target + ":";
    for (const std::string& d : deps) text += " \\\n  " + d;
    writeFileAtomic(depfile, text + "\n");
}

const Resource& atlasByStem(const Manifest& m, const std::string& stem) {
    const Resource* r = m.byStem(stem);
    if (!r) throw BuildError(m.path + ":0: no atlas has the stem '" + stem + "'");
    return *r;
}

// Checks a particle preset: JSON with a name and a list of layers.
void checkPreset(const std::string& path, const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) fail(path, 1, "not JSON");
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array() || j["layers"].empty())
        fail(path, 1, "a preset is an object with a non-empty \"layers\" array");
    for (const auto& layer : j["layers"])
        if (!layer.is_object()) fail(path, 1, "every layer is an object");
}

void checkXml(const std::string& path, const std::string& text) {
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) fail(path, doc.ErrorRow(), std::string("XML error: ") + doc.ErrorDesc());
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetc catalogue <assets-dir> <out-dir>\n"
                 "       assetc atlas <assets-dir> <stem> <bundle-dir> [<depfile>]\n"
                 "       assetc sheet <assets-dir> <stem> <out-dir>\n"
                 "       assetc tree <assets-dir> <file.pb> <bundle-dir>\n"
                 "       assetc data <assets-dir> <bundle-dir>\n"
                 "       assetc strings <assets-dir> <bundle-dir>\n"
                 "       assetc list <assets-dir>\n");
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
        if (cmd == "atlas" && (argc == 5 || argc == 6)) {
            const Resource& r = atlasByStem(m, argv[3]);
            ArtFile art = readArt(assets + "/art/" + r.file + ".xml", r);
            AtlasLayout layout = layoutAtlas(r, art);
            std::set<std::string> deps{m.path, art.path};
            Picture sd = renderAtlas(assets, art, layout.sd, layout.sdW, layout.sdH, deps);
            Picture hd = renderAtlas(assets, art, layout.hd, layout.hdW, layout.hdH, deps);
            std::string bundle = argv[4];
            writeFileAtomic(bundle + "/" + r.atlasFile(false), encodeRaw(sd));
            writeFileAtomic(bundle + "/" + r.atlasFile(true), encodeRaw(hd));
            if (argc == 6) writeDepfile(argv[5], bundle + "/" + r.atlasFile(false), deps);
            return 0;
        }
        if (cmd == "sheet" && argc == 5) {
            const Resource& r = atlasByStem(m, argv[3]);
            ArtFile art = readArt(assets + "/art/" + r.file + ".xml", r);
            AtlasLayout layout = layoutAtlas(r, art);
            std::set<std::string> deps;
            std::string out = argv[4];
            makeDirs(out);
            writeContactSheet(out + "/" + r.file + ".png",
                              asStored(renderAtlas(assets, art, layout.sd, layout.sdW, layout.sdH, deps)), art,
                              layout.sd);
            writeContactSheet(out + "/" + r.file + "_hd.png",
                              asStored(renderAtlas(assets, art, layout.hd, layout.hdW, layout.hdH, deps)), art,
                              layout.hd);
            return 0;
        }
        if (cmd == "tree" && argc == 5) {
            const std::string file = argv[3];
            for (const Resource& r : m.resources) {
                if (r.kind != Kind::Tree || r.file != file) continue;
                std::string stem = file.substr(0, file.rfind('.'));
                std::string bytes = compileTree(assets + "/trees/" + stem + ".xml", m, r, assets);
                writeFileAtomic(std::string(argv[4]) + "/" + file, bytes);
                return 0;
            }
            throw BuildError(m.path + ":0: no element tree has the file '" + file + "'");
        }
        if (cmd == "data" && argc == 4) {
            const std::string bundle = argv[3];
            // Everything is read and checked before the first file is written.
            std::vector<std::pair<std::string, std::string>> files;
            for (const Preset& p : m.presets) {
                std::string src = assets + "/particles/" + p.name + ".zps";
                std::string text = readFile(src);
                checkPreset(src, text);
                files.emplace_back("particles/" + p.name + ".zps", text);
            }
            std::string config = assets + "/maps/config.xml";
            std::string text = readFile(config);
            checkXml(config, text);
            files.emplace_back("maps/config.xml", text);
            for (const Resource& r : m.resources) {
                if (r.kind != Kind::Binary) continue;
                if (r.source.empty()) fail(m.path, r.line, "a binary resource needs a source");
                std::string bytes = readFile(r.source);
                if (bytes.empty()) fail(m.path, r.line, "the source " + r.source + " is empty");
                files.emplace_back(r.file, bytes);
            }
            makeDirs(bundle + "/particles");
            makeDirs(bundle + "/maps");
            for (const auto& f : files) writeFileAtomic(bundle + "/" + f.first, f.second);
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
