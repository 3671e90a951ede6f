/*
 * Turns an atlas's quads into texels and then into output bytes. renderAtlas reads each quad's SVG
 * template once and fills it through fillTemplate. It renders the result with librsvg into a Cairo
 * surface of the quad's packed size, then copies that into one premultiplied RGBA picture. It then
 * extrudes quad edges into the free ring around them and, for an RGB 565 atlas, checks that quads
 * are opaque. storedTexels turns the picture into the bytes that encodeRaw compresses into the raw
 * container and that asStored widens back to RGBA, and writeContactSheet draws a picture with its
 * rectangles outlined as a PNG.
 */
#include "Atlas.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace assetc {

std::string fillTemplate(const std::string& templatePath, const std::string& text, const Quad& quad,
                         const std::string& artPath) {
    // Scans left to right: literal text up to each "${" is copied as is, the placeholder is
    // replaced, and scanning resumes after its '}'. For example "a${w}b" with a quad 64 wide gives
    // "a64b".
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        size_t start = text.find("${", pos);
        if (start == std::string::npos) break;
        out.append(text, pos, start - pos);
        size_t end = text.find('}', start);
        // The line of the placeholder in the template, counted as one plus the newlines before it,
        // so errors can name the template line.
        int line = 1 + int(std::count(text.begin(), text.begin() + long(start), '\n'));
        if (end == std::string::npos) fail(templatePath, line, "unterminated ${");
        std::string name = text.substr(start + 2, end - start - 2);
        std::string value;
        // w and h always come from the quad's own size and win over any parameter of the same
        // name.
        if (name == "w")
            value = std::to_string(quad.w);
        else if (name == "h")
            value = std::to_string(quad.h);
        else {
            // Any other name must be a key of the quad's params; a missing key stops the build and
            // names both the template line and the art file line.
            auto it = quad.params.find(name);
            if (it == quad.params.end())
                fail(templatePath, line,
                     "parameter '" + name + "' has no value for quad '" + quad.name + "' (" + artPath + ":" +
                         std::to_string(quad.line) + ")");
            value = it->second;
        }
        // Values go into XML attributes and text: keep them plain.
        for (char c : value)
            if (c == '<' || c == '>' || c == '&' || c == '"')
                fail(artPath, quad.line, "parameter '" + name + "' holds a character not allowed in SVG: " + value);
        out += value;
        // Resuming after the '}' means a value is never scanned again, so a value holding "${" is
        // not expanded a second time.
        pos = end + 1;
    }
    // Whatever follows the last placeholder, or the whole text if there is none, is copied
    // unchanged.
    out.append(text, pos, std::string::npos);
    return out;
}

namespace {

// Deleters for std::unique_ptr, so every Cairo surface, Cairo context and librsvg handle below is
// released on each return and on each thrown BuildError.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct HandleDeleter {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// Renders one filled template into a pw x ph premultiplied ARGB surface.
std::unique_ptr<cairo_surface_t, SurfaceDeleter> renderQuad(const std::string& svg, const Quad& q, int pw, int ph,
                                                            const std::string& where) {
    // Filled in by librsvg on failure; its message is copied before g_error_free, then the error
    // is thrown with the quad's name.
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleDeleter> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), gsize(svg.size()), &error));
    if (!handle) {
        std::string msg = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw BuildError(where + ": the SVG of quad '" + q.name + "' does not parse: " + msg);
    }
    // pw x ph are the packed rectangle's size in texels, so the surface holds exactly the texels
    // that will be copied into the atlas.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph));
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
    // The template draws in 640 x 960 units (its viewBox is w x h); each
    // axis is stretched to the entry's pixels.
    cairo_scale(cr.get(), double(pw) / q.w, double(ph) / q.h);
    // The viewport is given in the template's own q.w x q.h units; the scale above maps it to pw x
    // ph. For example, a 100 x 50 quad packed as 240 x 120 is drawn at scale 2.4 on both axes.
    RsvgRectangle viewport{0, 0, double(q.w), double(q.h)};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error)) {
        std::string msg = error ? error->message : "unknown error";
        if (error) g_error_free(error);
        throw BuildError(where + ": quad '" + q.name + "' does not render: " + msg);
    }
    // Flushing finishes any pending drawing before renderAtlas reads the surface's pixel data
    // directly.
    cairo_surface_flush(surface.get());
    return surface;
}

// Copies the outermost texels of every quad into the free ring of texels
// around it. Filtering samples half a texel beyond a quad's edge whenever
// the quad is drawn at a fractional position (the scrolling walls, the
// tiled bars); without the ring that half texel is the transparent gap and
// the edge shows as a faint line. A ring texel inside another quad, or
// already taken by an earlier quad's ring, is left alone.
void extrudeEdges(Picture& p, const std::vector<Rect>& rects) {
    // One flag per atlas texel. The first pass marks every quad's own texels, so no ring write can
    // overwrite quad content. The second pass also marks ring texels as they are written, so the
    // earliest quad in rects gets a contested texel.
    std::vector<uint8_t> taken(size_t(p.w) * p.h, 0);
    for (const Rect& r : rects)
        for (int y = std::max(0, r.y); y < std::min(p.h, r.y + r.h); ++y)
            for (int x = std::max(0, r.x); x < std::min(p.w, r.x + r.w); ++x) taken[size_t(y) * p.w + x] = 1;
    for (const Rect& r : rects) {
        // A rectangle with no area has no edge texels to copy.
        if (r.w <= 0 || r.h <= 0) continue;
        // Walks the rectangle grown by one texel on each side and skips its interior, which visits
        // just the one-texel ring.
        for (int y = r.y - 1; y <= r.y + r.h; ++y) {
            for (int x = r.x - 1; x <= r.x + r.w; ++x) {
                const bool inside = y >= r.y && y < r.y + r.h && x >= r.x && x < r.x + r.w;
                if (inside || x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
                const size_t at = size_t(y) * p.w + x;
                if (taken[at]) continue;
                taken[at] = 1;
                // Clamping picks the nearest edge texel: for r = {10, 10, 4, 4}, ring texel (9, 9)
                // copies the corner (10, 10) and (14, 12) copies (13, 12).
                const int sx = std::clamp(x, r.x, r.x + r.w - 1), sy = std::clamp(y, r.y, r.y + r.h - 1);
                const uint8_t* src = p.rgba.data() + (size_t(sy) * p.w + sx) * 4;
                std::copy(src, src + 4, p.rgba.data() + at * 4);
            }
        }
    }
}

}  // namespace

Picture renderAtlas(const std::string& assetsDir, const ArtFile& art, const std::vector<Rect>& rects, int W, int H,
                    std::set<std::string>& templatesUsed) {
    // The picture starts all zero, so texels outside every quad and its ring stay transparent
    // black.
    Picture p;
    p.w = W;
    p.h = H;
    p.rgba.assign(size_t(W) * H * 4, 0);
    // Template text keyed by path, so each template file is read once per atlas, however many
    // quads use it.
    std::map<std::string, std::string> templates;
    for (size_t i = 0; i < art.quads.size(); ++i) {
        const Quad& q = art.quads[i];
        // rects must hold one rectangle per quad, in the same order as art.quads and lying inside
        // W x H, because the copy below writes at r.x, r.y with no bounds check.
        const Rect& r = rects[i];
        std::string tpath = assetsDir + "/art/templates/" + q.tmpl + ".svg";
        auto it = templates.find(tpath);
        if (it == templates.end()) {
            std::string text;
            try {
                text = readFile(tpath);
            } catch (const BuildError&) {
                // A template that cannot be read is reported at the quad's line in the art file
                // rather than as an unreadable template path.
                fail(art.path, q.line, "template '" + q.tmpl + "' not found (" + tpath + ")");
            }
            it = templates.emplace(tpath, text).first;
            templatesUsed.insert(tpath);
        }
        std::string svg = fillTemplate(tpath, it->second, q, art.path);
        // The quad is rendered at the packed rectangle's size, not at q.w x q.h, so one art file
        // serves each entry size.
        auto surface = renderQuad(svg, q, r.w, r.h, art.path + ":" + std::to_string(q.line));
        const unsigned char* src = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < r.h; ++y) {
            // Cairo rows can be padded, so each row starts at y * stride rather than y * r.w * 4.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(src + size_t(y) * stride);
            uint8_t* dst = p.rgba.data() + (size_t(r.y + y) * W + r.x) * 4;
            for (int x = 0; x < r.w; ++x) {
                // Cairo keeps premultiplied ARGB in a native 32-bit word.
                uint32_t v = row[x];
                // Unpacks the native ARGB word into R, G, B, A bytes. The channels stay
                // premultiplied, matching Picture.
                dst[4 * x + 0] = uint8_t(v >> 16);
                dst[4 * x + 1] = uint8_t(v >> 8);
                dst[4 * x + 2] = uint8_t(v);
                dst[4 * x + 3] = uint8_t(v >> 24);
            }
        }
    }
    // Extrusion runs after every quad is in place, because it must know all quad areas before it
    // fills any ring.
    extrudeEdges(p, rects);
    p.format = art.format;
    // Only quad texels are checked, after extrusion; ring texels are copies of edge texels, and
    // the all-zero gaps are not checked.
    if (p.format == TexelFormat::Rgb565) {
        for (size_t i = 0; i < art.quads.size(); ++i) {
            const Rect& r = rects[i];
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    if (p.rgba[(size_t(y) * W + x) * 4 + 3] != 255)
                        fail(art.path, art.quads[i].line,
                             "quad '" + art.quads[i].name + "' has a texel that is not opaque at (" +
                                 std::to_string(x - r.x) + ", " + std::to_string(y - r.y) +
                                 "); an rgb565 atlas stores no alpha");
        }
    }
    return p;
}

namespace {

// 4 x 4 ordered dither thresholds, 0-15.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// v (0-255) reduced to `levels` + 1 steps: floor(v * levels / 255 + t)
// with the threshold t = (2 * bayer + 1) / 32, in integers.
unsigned dithered(unsigned v, unsigned levels, int bayer) {
    // Worked with levels 31: v = 128 gives 15 for bayer values 0 to 6 and 16 for 7 to 15, so a
    // flat area averages about 15.5, close to 128 * 31 / 255. The result never exceeds levels: v =
    // 255 with bayer 15 gives 260865 / 8160, which is 31.
    return (v * levels * 32 + unsigned(2 * bayer + 1) * 255) / (255 * 32);
}

}  // namespace

std::vector<uint8_t> storedTexels(const Picture& p) {
    // An RGBA 8888 picture is stored exactly as held.
    if (p.format == TexelFormat::Rgba8888) return p.rgba;
    std::vector<uint8_t> out(size_t(p.w) * p.h * 2);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* t = p.rgba.data() + (size_t(y) * p.w + x) * 4;
            // The threshold depends only on the texel's position modulo 4, so the pattern repeats
            // every 4 texels on both axes.
            const int b = kBayer[y & 3][x & 3];
            // Red takes 5 bits, green 6 and blue 5. The premultiplied channels are used directly,
            // which for an RGB 565 atlas equal straight colour because renderAtlas has required
            // every quad texel to be opaque.
            const unsigned word = dithered(t[0], 31, b) << 11 | dithered(t[1], 63, b) << 5 | dithered(t[2], 31, b);
            // Low byte first, giving the little-endian word the container stores.
            out[(size_t(y) * p.w + x) * 2] = uint8_t(word & 0xff);
            out[(size_t(y) * p.w + x) * 2 + 1] = uint8_t(word >> 8);
        }
    return out;
}

Picture asStored(const Picture& p) {
    // An RGBA 8888 picture already is its stored form.
    if (p.format == TexelFormat::Rgba8888) return p;
    const std::vector<uint8_t> words = storedTexels(p);
    Picture out;
    out.w = p.w;
    out.h = p.h;
    out.rgba.resize(size_t(p.w) * p.h * 4);
    for (size_t i = 0; i < size_t(p.w) * p.h; ++i) {
        const unsigned word = unsigned(words[2 * i]) | unsigned(words[2 * i + 1]) << 8;
        const unsigned r = word >> 11, g = (word >> 5) & 63, b = word & 31;
        // Each field widens to 0-255 rounded to nearest: red 31 gives 255 and red 16 gives 132.
        // Alpha is always 255, so the transparent gaps of the atlas come back as opaque black.
        out.rgba[4 * i] = uint8_t((r * 255 + 15) / 31);
        out.rgba[4 * i + 1] = uint8_t((g * 255 + 31) / 63);
        out.rgba[4 * i + 2] = uint8_t((b * 255 + 15) / 31);
        out.rgba[4 * i + 3] = 255;
    }
    return out;
}

std::string encodeRaw(const Picture& p) {
    // size is the unpacked byte count: w * h * 4 for RGBA 8888 or w * h * 2 for RGB 565.
    const std::vector<uint8_t> texels = storedTexels(p);
    const uLong size = uLong(texels.size());
    // compressBound is zlib's worst-case output size, so compress2 cannot run out of room for
    // valid input. packedSize then shrinks to the bytes actually written.
    std::vector<Bytef> packed(compressBound(size));
    uLongf packedSize = uLongf(packed.size());
    if (compress2(packed.data(), &packedSize, texels.data(), size, 6) != Z_OK)
        throw BuildError("cannot compress an atlas");
    std::string out;
    // Both helpers write little-endian; put16 keeps only the low 16 bits of the width and height.
    auto put16 = [&](unsigned v) {
        out += char(v & 0xff);
        out += char((v >> 8) & 0xff);
    };
    auto put32 = [&](unsigned long v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
    };
    // The header is 15 bytes: 2 magic bytes, 2 width, 2 height, 1 format code, 4 unpacked size and
    // 4 packed size. The zlib stream follows it.
    out += char(0xBD);
    out += char(0x07);
    put16(unsigned(p.w));
    put16(unsigned(p.h));
    out += char(int(p.format));
    put32(size);
    put32(packedSize);
    out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    return out;
}

void writeContactSheet(const std::string& path, const Picture& p, const ArtFile& art,
                       const std::vector<Rect>& rects) {
    // The sheet is the picture's size, so quad rectangles can be drawn at their atlas coordinates.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> sheet(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h));
    std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(sheet.get()));
    // Checkerboard, then the atlas over it.
    for (int y = 0; y < p.h; y += 16)
        for (int x = 0; x < p.w; x += 16) {
            // Alternates grey levels 0.6 and 0.8 in 16-texel cells, so transparent and
            // half-transparent texels stand out from opaque ones.
            double g = ((x / 16 + y / 16) % 2) ? 0.8 : 0.6;
            cairo_set_source_rgb(cr.get(), g, g, g);
            cairo_rectangle(cr.get(), x, y, 16, 16);
            cairo_fill(cr.get());
        }
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> atlas(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h));
    // Flushing before the direct pixel writes below, and marking the surface dirty after them,
    // keeps Cairo's view of its data in step with those writes.
    cairo_surface_flush(atlas.get());
    unsigned char* dst = cairo_image_surface_get_data(atlas.get());
    const int stride = cairo_image_surface_get_stride(atlas.get());
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const uint8_t* s = p.rgba.data() + (size_t(y) * p.w + x) * 4;
            // Packs R, G, B, A bytes back into Cairo's native premultiplied ARGB word, the reverse
            // of the copy in renderAtlas.
            reinterpret_cast<uint32_t*>(dst + size_t(y) * stride)[x] =
                (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2];
        }
    cairo_surface_mark_dirty(atlas.get());
    cairo_set_source_surface(cr.get(), atlas.get(), 0, 0);
    cairo_paint(cr.get());
    cairo_select_font_face(cr.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr.get(), 11);
    cairo_set_line_width(cr.get(), 1);
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        cairo_set_source_rgba(cr.get(), 1, 0, 0.5, 0.9);
        // Offsetting by half a texel puts the 1-texel stroke on texel centres, so the outline
        // falls just inside the rectangle instead of blurring across two texels.
        cairo_rectangle(cr.get(), r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
        cairo_stroke(cr.get());
        std::string label = std::to_string(i) + " " + art.quads[i].name;
        cairo_text_extents_t ext;
        cairo_text_extents(cr.get(), label.c_str(), &ext);
        cairo_set_source_rgba(cr.get(), 0, 0, 0, 0.7);
        // A dark strip, as wide as the label's advance plus 4, keeps the white text readable over
        // any artwork.
        cairo_rectangle(cr.get(), r.x + 1, r.y + 1, ext.x_advance + 4, 14);
        cairo_fill(cr.get());
        cairo_set_source_rgb(cr.get(), 1, 1, 1);
        cairo_move_to(cr.get(), r.x + 3, r.y + 12);
        cairo_show_text(cr.get(), label.c_str());
    }
    cairo_surface_flush(sheet.get());
    // The PNG goes to a temporary name and is renamed into place only if writing succeeded;
    // otherwise the temporary file is removed and the build fails.
    std::string tmp = path + ".tmp";
    if (cairo_surface_write_to_png(sheet.get(), tmp.c_str()) != CAIRO_STATUS_SUCCESS ||
        std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        throw BuildError(path + ":0: cannot write the contact sheet");
    }
}

}  // namespace assetc
