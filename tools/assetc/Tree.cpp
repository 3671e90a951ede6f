/*
 * Compiles one element-tree XML file into a serialised ElementSerialization BaseElement message.
 * compileTree parses the text with TinyXML and hands the root to readElement, which sets the
 * element's type and attributes, resolves an Image's quad through atlasArt, and recurses: Timeline
 * children go to readTimeline and then readTrack, and every other child becomes a nested element.
 * A single Context travels through the whole walk. It caches the atlas art files already read and
 * collects the element names and timeline ids. After the walk, these collections are checked
 * against the tree's manifest row. Errors report the file path and the XML row through fail.
 */
#include "Tree.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <tinyxml.h>

#include "ElementSerialization.pb.h"

namespace assetc {

namespace {

namespace es = ElementSerialization;

// State shared by the recursive walk for one compileTree call; it starts empty apart from the
// path, manifest and assets directory.
struct Context {
    std::string path;
    const Manifest* manifest;
    std::string assetsDir;
    // Each atlas's art file is read at most once per tree, however many Images draw from it;
    // std::map keeps the returned references valid while later atlases are inserted.
    std::map<int, ArtFile> art;    // atlases read so far
    std::set<std::string> names;   // element names met
    // Checked after the walk: every timeline of the manifest row must be among these.
    std::set<int> timelineIds;     // timeline ids met on any element
};

// std::getline drops a trailing empty item, so it is added back: "a+" gives {"a", ""}, "+a" gives
// {"", "a"}, and an empty string gives no items.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(s);
    while (std::getline(in, item, sep)) out.push_back(item);
    if (!s.empty() && s.back() == sep) out.push_back("");
    return out;
}

// Text that is all whitespace becomes empty, because find_first_not_of returns npos.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The whole trimmed text must be consumed, so "1.5x" fails at 'x'; the negated range test also
// rejects NaN and infinities, and anything at or beyond ±1e7.
float number(const Context& c, int line, const std::string& text) {
    std::string t = trim(text);
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end || !(v > -1e7 && v < 1e7)) fail(c.path, line, "not a number: '" + text + "'");
    return float(v);
}

// Base 10 only, so "0x10" fails at 'x'; accepted values lie in -2147483647 to 2147483647.
int integer(const Context& c, int line, const std::string& text) {
    std::string t = trim(text);
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || *end || v < -0x7fffffffL || v > 0x7fffffffL)
        fail(c.path, line, "not a whole number: '" + text + "'");
    return int(v);
}

// Key frames of one track: "values[(transition)]@time" joined by "+".
void readTrack(Context& c, const TiXmlElement* node, es::Timeline::Track::Type type, es::Timeline* timeline) {
    es::Timeline::Track* track = timeline->add_tracks();
    track->set_type(type);
    const int line = node->Row();
    const char* text = node->GetText();
    if (!text) fail(c.path, line, std::string("<") + node->Value() + "> has no key frames");
    // Declared outside the loop, so a key frame without "(n)" keeps the previous one's transition:
    // "0,0(2)@0 + 1,1@1" gives both key frames transition 2.
    int transition = 0;
    static const std::map<std::string, es::Timeline::KeyFrame::ActionType> actions = {
        {"AC_SV", es::Timeline::KeyFrame::SET_VISIBLE},
        {"AC_SDQ", es::Timeline::KeyFrame::DRAW_QUAD},
        {"AC_SAP", es::Timeline::KeyFrame::SET_ANCHOR_POINT},
        {"AC_SRC", es::Timeline::KeyFrame::SET_ROTATION_CENTER},
        {"AC_D", es::Timeline::KeyFrame::DO_NOTHING},
    };
    for (const std::string& piece : split(text, '+')) {
        std::string p = trim(piece);
        if (p.empty()) fail(c.path, line, "empty key frame");
        es::Timeline::KeyFrame* k = track->add_keyframes();
        size_t at = p.find('@');
        // Without '@', the time is 0, and substr(0, npos) below takes the whole piece as values.
        k->set_time(at == std::string::npos ? 0.0f : number(c, line, p.substr(at + 1)));
        std::string values = p.substr(0, at);
        size_t paren = values.find('(');
        if (paren != std::string::npos) {
            size_t close = values.find(')', paren);
            if (close == std::string::npos) fail(c.path, line, "unclosed ( in '" + p + "'");
            // Only the text between '(' and ')' is read; values is then cut at '(', so nothing
            // after ')' takes part.
            transition = integer(c, line, values.substr(paren + 1, close - paren - 1));
            if (transition < 0 || transition > 6) fail(c.path, line, "transition must be 0 to 6");
            values = values.substr(0, paren);
        }
        k->set_transition(es::Timeline::KeyFrame::TransitionType(transition));
        // An empty values string splits to no items, which the checks below reject for every track
        // type.
        std::vector<std::string> v = split(values, ',');
        // Action key frames read "name[,self[,value1[,value2]]]"; values past the fourth are not
        // read.
        if (type == es::Timeline::Track::ACTION) {
            if (v.empty()) fail(c.path, line, "action key frame without an action");
            auto it = actions.find(trim(v[0]));
            if (it == actions.end())
                fail(c.path, line, "action '" + trim(v[0]) + "' has no binary form (AC_SV, AC_SDQ, AC_SAP, AC_SRC, AC_D)");
            if (v.size() > 1 && trim(v[1]) != "self")
                fail(c.path, line, "actions of the binary form act on their own element: target must be self");
            k->set_action(it->second);
            if (v.size() > 2) k->set_value1(number(c, line, v[2]));
            if (v.size() > 3) k->set_value2(number(c, line, v[3]));
        } else {
            size_t want = type == es::Timeline::Track::COLOR ? 4 : 2;
            if (v.size() != want)
                fail(c.path, line, std::string("<") + node->Value() + "> key frames need " + std::to_string(want) +
                                       " values: '" + p + "'");
            k->set_value1(number(c, line, v[0]));
            k->set_value2(number(c, line, v[1]));
            if (want == 4) {
                k->set_value3(number(c, line, v[2]));
                k->set_value4(number(c, line, v[3]));
            }
        }
    }
}

// The ID defaults to 0 and must lie in 0 to 1023. All children are validated (known track, at most
// one of each) before any track is read. Tracks are then emitted in the table's order, whatever
// their order in the XML.
void readTimeline(Context& c, const TiXmlElement* node, es::BaseElement* element) {
    es::Timeline* t = element->add_timelines();
    const char* id = node->Attribute("ID");
    t->set_id(id ? integer(c, node->Row(), id) : 0);
    if (t->id() < 0 || t->id() > 1023) fail(c.path, node->Row(), "timeline ID must be 0 to 1023");
    c.timelineIds.insert(t->id());
    if (const char* step = node->Attribute("frameStep")) t->set_framestep(number(c, node->Row(), step));
    static const std::vector<std::pair<std::string, es::Timeline::Track::Type>> tracks = {
        {"Pos", es::Timeline::Track::POSITION}, {"Scale", es::Timeline::Track::SCALE},
        {"Color", es::Timeline::Track::COLOR},  {"Skew", es::Timeline::Track::SKEW},
        {"Action", es::Timeline::Track::ACTION},
    };
    std::set<std::string> seen;
    for (const TiXmlElement* k = node->FirstChildElement(); k; k = k->NextSiblingElement()) {
        std::string name = k->Value();
        bool known = false;
        for (const auto& tr : tracks) known |= tr.first == name;
        if (!known) fail(c.path, k->Row(), "<" + name + "> is not a track of the binary form (Pos, Scale, Color, Skew, Action)");
        if (!seen.insert(name).second) fail(c.path, k->Row(), "two <" + name + "> tracks in one timeline");
    }
    // The factory's track order; the action track must come last.
    for (const auto& tr : tracks)
        for (const TiXmlElement* k = node->FirstChildElement(tr.first.c_str()); k; k = nullptr)
            readTrack(c, k, tr.second, t);
}

const ArtFile& atlasArt(Context& c, int id, int line) {
    auto it = c.art.find(id);
    if (it != c.art.end()) return it->second;
    if (id < 0 || id >= int(c.manifest->resources.size()) || c.manifest->resources[id].kind != Kind::Atlas)
        fail(c.path, line, "src " + std::to_string(id) + " is not an atlas resource");
    const Resource& r = c.manifest->resources[id];
    return c.art.emplace(id, readArt(c.assetsDir + "/art/" + r.file + ".xml", r)).first->second;
}

void readElement(Context& c, const TiXmlElement* node, es::BaseElement* out) {
    std::string kind = node->Value();
    const int line = node->Row();
    if (kind == "BaseElement")
        out->set_type(es::BaseElement::BASE_ELEMENT);
    else if (kind == "Image")
        out->set_type(es::BaseElement::IMAGE);
    else if (kind == "FlashAnimation")
        out->set_type(es::BaseElement::FLASH_ANIMATION);
    else
        fail(c.path, line, "<" + kind + "> is not an element of the binary form (BaseElement, Image, FlashAnimation)");
    // Attributes are handled in document order. Any unknown attribute fails, and so does src or
    // quadToDraw on anything but an Image.
    for (const TiXmlAttribute* a = node->FirstAttribute(); a; a = a->Next()) {
        std::string n = a->Name(), v = a->Value();
        if (n == "name") {
            out->set_name(v);
            c.names.insert(v);
        } else if (n == "src" && kind == "Image") {
            out->set_resourceid(integer(c, line, v));
        } else if (n == "quadToDraw" && kind == "Image") {
            // resolved below, once src is known
        } else if (n == "anchor") {
            out->set_anchor(integer(c, line, v));
        } else if (n == "parentAnchor") {
            out->set_parentanchor(integer(c, line, v));
        } else if (n == "width") {
            out->set_width(number(c, line, v));
        } else if (n == "height") {
            out->set_height(number(c, line, v));
        } else {
            fail(c.path, line, "attribute '" + n + "' has no binary form");
        }
    }
    // Resolved after all attributes, since quadToDraw may appear before src in the XML.
    if (kind == "Image") {
        if (!node->Attribute("src")) fail(c.path, line, "an Image needs src (an atlas resource id)");
        const ArtFile& art = atlasArt(c, out->resourceid(), line);
        const char* q = node->Attribute("quadToDraw");
        if (!q) fail(c.path, line, "an Image needs quadToDraw (a quad index or name)");
        std::string qs = q;
        int index = -1;
        // A leading digit means an index. Otherwise the name is looked up, and when names repeat,
        // the last quad with that name wins because the loop does not stop at the first.
        if (!qs.empty() && (qs[0] >= '0' && qs[0] <= '9')) {
            index = integer(c, line, qs);
        } else {
            for (size_t i = 0; i < art.quads.size(); ++i)
                if (art.quads[i].name == qs) index = int(i);
            if (index < 0) fail(c.path, line, "atlas " + std::to_string(out->resourceid()) + " has no quad '" + qs + "'");
        }
        // This catches numeric indices past the end: "5" in an atlas of 5 quads fails.
        if (index < 0 || index >= int(art.quads.size()))
            fail(c.path, line, "quad " + qs + " is outside atlas " + std::to_string(out->resourceid()));
        out->set_quad(index);
    }
    // A child named Timeline adds a timeline to this element; every other child is compiled
    // recursively as a nested element.
    for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        std::string ck = child->Value();
        if (ck == "Timeline")
            readTimeline(c, child, out);
        else
            readElement(c, child, out->add_children());
    }
}

}  // namespace

std::string compileTree(const std::string& path, const Manifest& manifest, const Resource& tree,
                        const std::string& assetsDir) {
    std::string text = readFile(path);
    TiXmlDocument doc;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (doc.Error()) fail(path, doc.ErrorRow(), std::string("XML error: ") + doc.ErrorDesc());
    const TiXmlElement* root = doc.RootElement();
    if (!root) fail(path, 1, "no root element");
    // A fresh Context per tree, so names, timeline ids and cached art never carry over between
    // trees.
    Context c{path, &manifest, assetsDir, {}, {}, {}};
    es::BaseElement message;
    readElement(c, root, &message);
    // Only presence is checked: names and timeline ids in the XML that the manifest row does not
    // list pass. Errors point at the root element's row.
    for (const Timeline& t : tree.timelines)
        if (!c.timelineIds.count(t.index))
            fail(path, root->Row(), "no element has timeline " + std::to_string(t.index) + " (" + t.name + ")");
    for (const std::string& n : tree.elements)
        if (!c.names.count(n)) fail(path, root->Row(), "no element is named '" + n + "'");
    std::string out;
    // Deterministic: fields in number order, no maps in the schema.
    if (!message.SerializeToString(&out)) fail(path, root->Row(), "the tree cannot be serialised");
    return out;
}

}  // namespace assetc
