/*
 * Reads the asset manifest and the atlas art files from XML through TinyXML into Resource, Pack,
 * Preset, Quad and ArtFile values, checking each rule as it reads. Every reader error goes through
 * fail as a BuildError of the form "file:line: message". Doc pairs a file's path with its parsed
 * document, so the attribute helpers can report the element's row. Pack elements are checked
 * against the resources already read, and pack membership is checked again once the whole manifest
 * is read. The file helpers readFile and writeFileAtomic are also used by the other build steps.
 */
#include "Manifest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

namespace assetc {

void fail(const std::string& file, int line, const std::string& message) {
    throw BuildError(file + ":" + std::to_string(line) + ": " + message);
}

// Opening in binary mode keeps the bytes unchanged, and streaming rdbuf reads the whole file in
// one go.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BuildError(path + ":0: cannot read the file");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileAtomic(const std::string& path, const std::string& bytes, bool onlyIfChanged) {
    // Comparing with the current contents first leaves an unchanged output untouched, and a
    // missing or unreadable file simply counts as changed.
    if (onlyIfChanged) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            if (s.str() == bytes) return;
        }
    }
    // The process id in the temporary name gives each process writing the same output its own
    // temporary file in the same folder, so the rename stays within one file system.
    std::string tmp = path + ".tmp" + std::to_string(getpid());
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw BuildError(path + ":0: cannot write the file");
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked as well as fwrite, since buffered data may fail only when it is flushed at
    // close.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw BuildError(path + ":0: cannot write the file");
    }
}

// ASCII letters, digits and '_', not starting with a digit, and not empty: "_9" passes, "9a" and
// "a-b" fail.
bool isIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string Resource::shortName() const {
    // Only the prefix that matches the kind is stripped: an atlas named SET_IMG_MENU gives MENU,
    // while a set without that prefix comes back whole. Sets read by readManifest all start with
    // SET_, so other kinds always lose at least that.
    const char* prefix = kind == Kind::Atlas ? "SET_IMG_" : kind == Kind::Tree ? "SET_FX_" : "SET_";
    std::string p(prefix);
    return set.compare(0, p.size(), p) == 0 ? set.substr(p.size()) : set;
}

namespace {

struct Doc {
    std::string path;
    TiXmlDocument doc;
};

void load(Doc& d, const std::string& path) {
    d.path = path;
    std::string text = readFile(path);
    // Parsed as UTF-8; TinyXML's error row becomes the line of the reported error.
    d.doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (d.doc.Error()) fail(path, d.doc.ErrorRow(), std::string("XML error: ") + d.doc.ErrorDesc());
}

std::string attr(const Doc& d, const TiXmlElement* e, const char* name) {
    const char* v = e->Attribute(name);
    // A missing required attribute is reported at the row of the element that lacks it.
    if (!v) fail(d.path, e->Row(), std::string("<") + e->Value() + "> lacks the attribute " + name);
    return v;
}

std::string attrOr(const TiXmlElement* e, const char* name, const std::string& fallback) {
    const char* v = e->Attribute(name);
    // An attribute that is present but empty gives the empty string, not the fallback.
    return v ? v : fallback;
}

int toInt(const Doc& d, const TiXmlElement* e, const char* name, const std::string& text) {
    char* end = nullptr;
    // The whole text must be a base-10 number between -1000000 and 1000000: "12x" fails because
    // end stops at 'x', and "" fails explicitly. strtol skips leading white space, so " 5" is
    // accepted as 5.
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < -1000000 || v > 1000000)
        fail(d.path, e->Row(), std::string("attribute ") + name + " is not a whole number: '" + text + "'");
    return int(v);
}

// A number attribute, checked, kept as its text.
std::string floatText(const Doc& d, const TiXmlElement* e, const char* name) {
    std::string text = attr(d, e, name);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Written as !(v >= 0 && v < 1e6) so that a NaN, whose comparisons are all false, is rejected
    // along with negatives and values of 1e6 or more.
    if (text.empty() || *end || !(v >= 0 && v < 1e6))
        fail(d.path, e->Row(), std::string("attribute ") + name + " is not a number: '" + text + "'");
    return text;
}

int intAttr(const Doc& d, const TiXmlElement* e, const char* name) { return toInt(d, e, name, attr(d, e, name)); }

// Unlike intAttr, an absent attribute gives the fallback, but a present one must still be a valid
// whole number.
int intAttrOr(const Doc& d, const TiXmlElement* e, const char* name, int fallback) {
    const char* v = e->Attribute(name);
    return v ? toInt(d, e, name, v) : fallback;
}

void size(const Doc& d, const TiXmlElement* e, const char* name, int& w, int& h) {
    std::string s = attr(d, e, name);
    // The text is split at the first 'x': "1024x2048" gives 1024 and 2048, while "x5" fails
    // because its width text is empty.
    size_t x = s.find('x');
    if (x == std::string::npos) fail(d.path, e->Row(), std::string("attribute ") + name + " is not WxH: '" + s + "'");
    w = toInt(d, e, name, s.substr(0, x));
    h = toInt(d, e, name, s.substr(x + 1));
    // Each side must be from 1 to 4096.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) fail(d.path, e->Row(), std::string("bad size in ") + name);
}

Kind kindOf(const Doc& d, const TiXmlElement* e, const std::string& t) {
    // Built once and shared by every call; the keys are the accepted spellings of the type
    // attribute.
    static const std::map<std::string, Kind> kinds = {
        {"atlas", Kind::Atlas}, {"tree", Kind::Tree},       {"sound", Kind::Sound},   {"music", Kind::Music},
        {"font", Kind::Font},   {"strings", Kind::Strings}, {"binary", Kind::Binary},
    };
    auto it = kinds.find(t);
    if (it == kinds.end()) fail(d.path, e->Row(), "unknown resource type '" + t + "'");
    return it->second;
}

}  // namespace

const Resource* Manifest::byStem(const std::string& stem) const {
    // Only atlases match, and the first one with that file stem is returned; nullptr when there is
    // none.
    for (const Resource& r : resources)
        if (r.kind == Kind::Atlas && r.file == stem) return &r;
    return nullptr;
}

Manifest readManifest(const std::string& path) {
    Doc d;
    load(d, path);
    Manifest m;
    m.path = path;
    const TiXmlElement* root = d.doc.RootElement();
    if (!root || std::string(root->Value()) != "manifest") fail(path, root ? root->Row() : 1, "root must be <manifest>");
    std::set<std::string> names;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        std::string tag = e->Value();
        if (tag == "resource") {
            Resource r;
            r.line = e->Row();
            r.id = intAttr(d, e, "id");
            // Ids must match the resource's position, so that resources[id] finds it: the third
            // resource must carry id="2".
            if (r.id != int(m.resources.size()))
                fail(path, e->Row(), "resource ids must run 0, 1, 2, ... in order; expected " +
                                         std::to_string(m.resources.size()));
            r.set = attr(d, e, "set");
            if (!isIdentifier(r.set) || r.set.compare(0, 4, "SET_") != 0)
                fail(path, e->Row(), "set name must be an identifier starting with SET_");
            // Set names must be unique across the whole manifest, whatever their kind.
            if (!names.insert(r.set).second) fail(path, e->Row(), "set name used twice: " + r.set);
            r.kind = kindOf(d, e, attr(d, e, "type"));
            r.file = attr(d, e, "file");
            r.pack = attrOr(e, "pack", "");
            switch (r.kind) {
                case Kind::Atlas:
                    // An atlas needs a positive quad count and both entry sizes; readArt later
                    // checks its art file against this quad count.
                    r.quadCount = intAttr(d, e, "quads");
                    size(d, e, "size", r.w, r.h);
                    size(d, e, "size_hd", r.hdW, r.hdH);
                    if (r.quadCount <= 0) fail(path, e->Row(), "an atlas needs quads");
                    if (!isIdentifier(r.file)) fail(path, e->Row(), "atlas file stem must be an identifier");
                    break;
                case Kind::Tree:
                    // Timelines and elements keep their file order, and any other child element
                    // stops the build.
                    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                        std::string ct = c->Value();
                        if (ct == "timeline") {
                            Timeline t{intAttr(d, c, "index"), attr(d, c, "name")};
                            if (!isIdentifier(t.name)) fail(path, c->Row(), "timeline name must be an identifier");
                            r.timelines.push_back(t);
                        } else if (ct == "element") {
                            std::string n = attr(d, c, "name");
                            if (!isIdentifier(n)) fail(path, c->Row(), "element name must be an identifier");
                            r.elements.push_back(n);
                        } else {
                            fail(path, c->Row(), "unknown <" + ct + "> in a tree resource");
                        }
                    }
                    break;
                case Kind::Font:
                    r.shadow = intAttr(d, e, "shadow");
                    r.shadowX = intAttr(d, e, "shadow_x");
                    r.shadowY = intAttr(d, e, "shadow_y");
                    r.intensity = floatText(d, e, "intensity");
                    r.face = intAttr(d, e, "face");
                    r.faceSize = floatText(d, e, "face_size");
                    break;
                case Kind::Binary: r.source = attrOr(e, "source", ""); break;
                // For a strings resource, quadCount holds the entries attribute, which is 0 when
                // absent.
                case Kind::Strings: r.quadCount = intAttrOr(d, e, "entries", 0); break;
                default: break;
            }
            m.resources.push_back(r);
        } else if (tag == "pack") {
            Pack p;
            p.name = attr(d, e, "name");
            if (!isIdentifier(p.name) || p.name.compare(0, 5, "PACK_") != 0)
                fail(path, e->Row(), "pack name must be an identifier starting with PACK_");
            // The ids are separated by white space and are checked against the resources read so
            // far, so a pack must come after every resource it lists.
            std::istringstream ids(attr(d, e, "ids"));
            std::string id;
            while (ids >> id) {
                int v = toInt(d, e, "ids", id);
                if (v < 0 || v >= int(m.resources.size())) fail(path, e->Row(), "pack names unknown resource " + id);
                // A listed resource must name this pack in its own pack attribute; a resource with
                // no pack fails here because '' differs from the pack's name.
                if (m.resources[v].pack != p.name)
                    fail(path, e->Row(), "resource " + id + " is listed in " + p.name + " but its pack is '" +
                                             m.resources[v].pack + "'");
                p.ids.push_back(v);
            }
            m.packs.push_back(p);
        } else if (tag == "font-characters") {
            // An empty element gives an empty string, and a later font-characters element replaces
            // an earlier one.
            m.fontCharacters = e->GetText() ? e->GetText() : "";
        } else if (tag == "particles") {
            m.presets.push_back(Preset{intAttr(d, e, "index"), attr(d, e, "name")});
        } else {
            fail(path, e->Row(), "unknown element <" + tag + ">");
        }
    }
    // Every resource with a pack is listed in it exactly once.
    for (const Resource& r : m.resources) {
        if (r.pack.empty()) continue;
        int seen = 0;
        for (const Pack& p : m.packs)
            for (int id : p.ids) seen += (id == r.id);
        if (seen != 1) fail(path, r.line, r.set + " must be listed once in " + r.pack);
    }
    return m;
}

ArtFile readArt(const std::string& path, const Resource& atlas) {
    Doc d;
    load(d, path);
    ArtFile a;
    a.path = path;
    const TiXmlElement* root = d.doc.RootElement();
    if (!root || std::string(root->Value()) != "atlas") fail(path, root ? root->Row() : 1, "root must be <atlas>");
    a.line = root->Row();
    // Without a format attribute the atlas is RGBA 8888; only the two exact spellings are
    // accepted.
    const std::string format = attrOr(root, "format", "rgba8888");
    if (format == "rgb565")
        a.format = TexelFormat::Rgb565;
    else if (format != "rgba8888")
        fail(path, root->Row(), "format must be rgba8888 or rgb565: '" + format + "'");
    std::set<std::string> names;
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::string(e->Value()) != "quad") fail(path, e->Row(), std::string("unknown element <") + e->Value() + ">");
        Quad q;
        q.line = e->Row();
        q.name = attr(d, e, "name");
        // Checking "_" + name lets a quad name start with a digit while allowing only letters,
        // digits and '_'.
        if (!isIdentifier("_" + q.name))
            fail(path, e->Row(), "quad name must be letters, digits and '_': '" + q.name + "'");
        // Quad names must be unique within one art file.
        if (!names.insert(q.name).second) fail(path, e->Row(), "quad name used twice: " + q.name);
        q.w = intAttr(d, e, "w");
        q.h = intAttr(d, e, "h");
        if (q.w <= 0 || q.h <= 0) fail(path, e->Row(), "quad size must be positive");
        q.ox = intAttrOr(d, e, "ox", 0);
        q.oy = intAttrOr(d, e, "oy", 0);
        q.flags = intAttrOr(d, e, "flags", 0);
        if (q.flags != 0) fail(path, e->Row(), "only flags=\"0\" (stored upright) is supported");
        q.tmpl = attr(d, e, "template");
        if (!isIdentifier(q.tmpl)) fail(path, e->Row(), "template name must be an identifier");
        std::string params = attrOr(e, "params", "");
        size_t pos = 0;
        // params is split on ';': "a=1;b=2" gives a = "1" and b = "2". Empty items, as in ";;" or
        // after a trailing ';', are skipped.
        while (pos < params.size()) {
            size_t end = params.find(';', pos);
            if (end == std::string::npos) end = params.size();
            std::string item = params.substr(pos, end - pos);
            pos = end + 1;
            if (item.empty()) continue;
            // The split is at the first '=', so a value may itself hold '=' or be empty. A later
            // item with the same name replaces an earlier one.
            size_t eq = item.find('=');
            if (eq == std::string::npos || !isIdentifier(item.substr(0, eq)))
                fail(path, e->Row(), "parameter must be name=value: '" + item + "'");
            q.params[item.substr(0, eq)] = item.substr(eq + 1);
        }
        a.quads.push_back(q);
    }
    // The art file must hold exactly the quad count that the manifest gives this atlas.
    if (int(a.quads.size()) != atlas.quadCount)
        fail(path, root->Row(), "the atlas " + atlas.file + " needs " + std::to_string(atlas.quadCount) +
                                    " quads, the file has " + std::to_string(a.quads.size()));
    return a;
}

}  // namespace assetc
