/*
 * Texture2D holds a picture's texels in memory (decoded from a file or bytes, or handed over by
 * the caller) and puts them into a GLES2 texture when first drawn, when queued for upload, or at
 * once on request. Decoding ends in takeDecoded/takePicture, which owns the buffer;
 * generateGLTexture uploads it whole or as changed rectangles, records the opaque areas it can
 * find, then frees owned texels. Drawing maps whole pictures or numbered quads (sub-rectangles,
 * possibly rotated) to texture coordinates through uPerUnit/vPerUnit. Registered textures form a
 * locked, doubly linked list that rebindStarted and rebindNext walk after a context loss. One file
 * can be decoded ahead on a worker thread, and the upload queue spreads uploads over frames within
 * a time budget.
 */
#include "gfx/Texture2D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "gfx/GLDrawer.h"
#include "gfx/LGLBatch.h"
#include "gfx/QuadBatch.h"
#include "math/Matrix3x3.h"
#include "ios/LString.h"
#include "native/FileManager.h"
#include "native/ImageChecker.h"

#ifndef GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
// Each of these is defined only where the included GL headers do not already provide it.
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif
#ifndef GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#endif
#ifndef GL_COMPRESSED_RGB_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGB_S3TC_DXT1_EXT 0x83F0
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

// The sniffer's format codes are the decoder's.
static_assert(int(LNative::IMAGE_FORMAT_JPEG) == LImage::kJpeg && int(LNative::IMAGE_FORMAT_PNG) == LImage::kPng &&
              int(LNative::IMAGE_FORMAT_RAW) == LImage::kRaw && int(LNative::IMAGE_FORMAT_PVR) == LImage::kPvr &&
              int(LNative::IMAGE_FORMAT_DDS) == LImage::kDds && int(LNative::IMAGE_FORMAT_WEBP) == LImage::kWebp);

// Head and tail of the registry list of textures; changed only under registryLock.
Texture2D* Texture2D::root = nullptr;
Texture2D* Texture2D::tail = nullptr;

namespace {

// Default parameters of new textures: set on the main thread, read by
// whichever thread creates a texture.
std::atomic<unsigned> defaultMinFilter{Texture2D::kLinear};
std::atomic<unsigned> defaultMagFilter{Texture2D::kLinear};
std::atomic<unsigned> defaultWrapS{Texture2D::kClampToEdge};
std::atomic<unsigned> defaultWrapT{Texture2D::kClampToEdge};
// Next texture that rebindNext restores; guarded by registryLock, and unlink moves it on when its
// texture leaves the list.
Texture2D* rebindCursor = nullptr;
// Maps a table texture's resourceId to its file path; while it is null, rebind does nothing.
std::atomic<Texture2D::ResourcePathResolver> resourcePathResolver{nullptr};

// Main thread only, like every upload.
Texture2D::UploadObserver& uploadObserver() {
    // Called once per whole upload and once per changed rectangle uploaded; an empty observer is
    // skipped.
    static Texture2D::UploadObserver observer;
    return observer;
}

// Whether the current context lists the extension (whole names only).
bool hasExtension(const char* wanted) {
    // The list is space separated, so a hit must start the list or follow a space and end it or
    // precede one; a hit of "A_b" inside "A_bc" fails endOk and the search goes on from the next
    // character.
    const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!list) return false;
    const size_t n = std::strlen(wanted);
    for (const char* p = std::strstr(list, wanted); p; p = std::strstr(p + 1, wanted)) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == '\0' || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// The general S3TC extension covers all three formats; without it each format needs its own
// extension, and any format that is not DXT1 or DXT3 ends at the DXT5 check.
bool hasS3tc(Texture2DPixelFormat format) {
    if (hasExtension("GL_EXT_texture_compression_s3tc")) return true;
    if (format == Texture2DPixelFormat::DXT1) return hasExtension("GL_EXT_texture_compression_dxt1");
    if (format == Texture2DPixelFormat::DXT3) return hasExtension("GL_ANGLE_texture_compression_dxt3");
    return hasExtension("GL_ANGLE_texture_compression_dxt5");
}

}  // namespace

// Recursive so that a thread holding it (rebindNext, rebindTexture) can call methods that lock it
// again without deadlock.
std::recursive_mutex& Texture2D::registryLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Frees any owned buffer before the pointer is cleared, so a re-initialized texture does not leak
// its old texels; filters and wrap modes take the defaults in force at this moment.
void Texture2D::prepareForInitialization() {
    name = kNoName;
    freeOwnedPixels();
    pixels = nullptr;
    ownsPixels = 1;
    dataSize = 0;
    minFilter = defaultMinFilter;
    magFilter = defaultMagFilter;
    wrapS = defaultWrapS;
    wrapT = defaultWrapT;
    scaleX = scaleY = 1.0f;
    quadsCapacity = 0;
    preCutWidth = preCutHeight = std::numeric_limits<float>::quiet_NaN();
    loadStatus_ = LImage::LoadStatus::Ok;
    forgetOpaqueAreas();
}

// Does not register the texture, so rebindStarted and rebindNext never see it;
// FileTexture2D::initWithPath registers after this returns.
Texture2D* Texture2D::initWithPath(LString* path, bool upload, Texture2DPixelFormat format) {
    if (!LObject::init()) return nullptr;
    prepareForInitialization();
    pixelFormat = format;
    bindWithPath(path, upload);
    calculateForQuickDrawing();
    return this;
}

Texture2D* Texture2D::initWithBytes(const char* bytes, int length, bool upload, Texture2DPixelFormat format) {
    if (!LObject::init()) return nullptr;
    // Registered before decoding, so the texture is in the list even when the bytes fail to
    // decode.
    reg();
    prepareForInitialization();
    pixelFormat = format;
    bindWithBytes(bytes, length, upload);
    calculateForQuickDrawing();
    return this;
}

// Sets filters and wrap modes directly to linear and clamp, ignoring the defaults, and does not go
// through prepareForInitialization.
Texture2D* Texture2D::initWithData(const void* data, Texture2DPixelFormat format, unsigned w, unsigned h, bool upload,
                                   bool copy) {
    if (!LObject::init()) return nullptr;
    minFilter = magFilter = kLinear;
    wrapS = wrapT = kClampToEdge;
    pixelFormat = format;
    // Sizes are rounded up to even: w = 5 gives width 6 and maxS = 5 / 6, so drawing covers only
    // the real texels.
    width = int((w + 1) & ~1u);
    height = int((h + 1) & ~1u);
    scaleX = scaleY = 1.0f;
    preCutWidth = preCutHeight = std::numeric_limits<float>::quiet_NaN();
    reg();
    maxS = width > 0 ? float(w) / float(width) : 0.0f;
    maxT = height > 0 ? float(h) / float(height) : 0.0f;
    name = kNoName;
    pixels = nullptr;
    ownsPixels = 1;
    dataSize = 0;
    if (data && copy) {
        // The upload reads the padded size, so the copy is padded too (zero
        // filled) for the uncompressed formats; compressed data is copied
        // as it is.
        LImage::Picture picture;
        // The source length is unbounded here: the caller's buffer must hold w x h texels of the
        // format.
        if (LImage::convertPixels(static_cast<const unsigned char*>(data), std::numeric_limits<size_t>::max(), int(w),
                                  int(h), format, false, picture) == LImage::LoadStatus::Ok) {
            dataSize = int(picture.dataSize);
            pixels = picture.pixels.release();
        } else {
            // Fallback when conversion fails: copies the unpadded w x h texels as they are, within
            // kMaxPixelBytes; if nothing is copied the texture has no pixels.
            const uint64_t bytes = uint64_t(w) * h * uint64_t(LImage::bitsPerTexel(format)) / 8;
            if (bytes > 0 && bytes <= LImage::kMaxPixelBytes) {
                unsigned char* p = LImage::allocatePixels(size_t(bytes));
                if (p) {
                    std::memcpy(p, data, size_t(bytes));
                    pixels = p;
                    dataSize = int(bytes);
                }
            }
        }
    } else if (data) {
        // Borrowed, not owned: freeOwnedPixels leaves it alone, and the upload reads width x
        // height (padded) texels from it, so the caller's buffer must cover the padded size.
        pixels = const_cast<void*>(data);
        ownsPixels = 0;
        dataSize = int(uint64_t(width) * uint64_t(height) * uint64_t(LImage::bitsPerTexel(format)) / 8);
    }
    calculateForQuickDrawing();
    // Without upload, the GL texture is made at the first draw or by uploadQueued.
    if (upload) generateGLTexture(false);
    return this;
}

void Texture2D::drawAtPoint(Vector p, bool mask) {
    // Texture coordinates stop at maxS/maxT so the padding added to reach even sizes is never
    // sampled.
    Quad2D tc = {{0, 0}, {maxS, 0}, {0, maxT}, {maxS, maxT}};
    Quad2D v = {p, {p.x + quickWidth, p.y}, {p.x, p.y + quickHeight}, {p.x + quickWidth, p.y + quickHeight}};
    drawRectAtRect(tc, v, mask);
}

void Texture2D::drawAtPointInvertedByY(Vector p, bool mask) {
    // Flips through the batch matrix; popMatrix restores it after the draw.
    lGLBatch.applyAndPushMatrix(Matrix3x3::scale(1.0f, -1.0f));
    drawAtPoint(p, mask);
    lGLBatch.popMatrix();
}

void Texture2D::drawRectAtPoint(int quad, Rectangle r, Vector p, bool mask) {
    // Quad -1 is accepted: getTextureCoordinates then reads r as a rectangle of the whole texture
    // in units rather than one inside a quad.
    if (quad < -1 || quad >= quadsCapacity) return;
    Quad2D tc = getTextureCoordinates(quad, r);
    Quad2D v = {p, {p.x + r.width, p.y}, {p.x, p.y + r.height}, {p.x + r.width, p.y + r.height}};
    drawRectAtRect(tc, v, mask);
}

void Texture2D::drawRectAtRect(Quad2D texCoords, Quad2D vertices, bool mask) {
    // Creates or refreshes the GL texture lazily, so drawing must happen where the GL context is
    // current.
    if (name == kNoName || needsUpload) generateGLTexture(false);
    // The opaque drawer is used only when every sampled texel lies inside one known opaque area.
    if (samplesOnlyOpaqueTexels(texCoords))
        drawOpaqueTextureQuadAtQuad(texCoords, vertices, name, mask);
    else
        drawGLTextureQuadAtQuad(texCoords, vertices, name, mask);
}

void Texture2D::drawRectAtPoly(Quad2D texCoords, const Vector* vertices, bool mask) {
    if (name == kNoName || needsUpload) generateGLTexture(false);
    // The opaque drawer takes a Quad2D, so the first four polygon vertices are packed into one.
    if (samplesOnlyOpaqueTexels(texCoords))
        drawOpaqueTextureQuadAtQuad(texCoords, Quad2D{vertices[0], vertices[1], vertices[2], vertices[3]}, name, mask);
    else
        drawGLTextureQuadAtPoly(texCoords, vertices, name, mask);
}

void Texture2D::drawQuadAtPoint(int quad, Vector p, bool mask) {
    if (quad < 0 || quad >= quadsCapacity) return;
    // Draws the quad whole: a rectangle from its own origin with the quad's width and height.
    drawRectAtPoint(quad, Rectangle{0, 0, quadRects[quad].width, quadRects[quad].height}, p, mask);
}

void Texture2D::drawQuadAtPoly(int quad, const Vector* vertices, bool mask) {
    if (quad < 0 || quad >= quadsCapacity) return;
    // Uses the texture coordinates stored by setQuadAt; the quad's offset is not applied here.
    drawRectAtPoly(quadTexCoords[quad], vertices, mask);
}

void Texture2D::calculateForQuickDrawing() {
    // maxS * width is the real width in texels, divided by the scale to get units: 5 real texels
    // padded to 6 at scaleX 2 give quickWidth 2.5 and uPerUnit 2 / 6, so 2.5 units reach u = 5 / 6
    // = maxS.
    quickWidth = scaleX != 0.0f ? maxS * float(width) / scaleX : 0.0f;
    quickHeight = scaleY != 0.0f ? maxT * float(height) / scaleY : 0.0f;
    uPerUnit = width > 0 ? scaleX / float(width) : 0.0f;
    vPerUnit = height > 0 ? scaleY / float(height) : 0.0f;
}

void Texture2D::setQuadsCapacity(int n) {
    // Capacity only grows; a smaller or equal request keeps the existing quads.
    if (n <= quadsCapacity) return;
    const size_t count = size_t(n);
    // New slots start zeroed; on a failed allocation the capacity stays.
    try {
        quadTexCoords.resize(count);
        quadOffsets.resize(count);
        quadRects.resize(count);
        quadRotated.resize(count);
    } catch (const std::bad_alloc&) {
        // All four vectors are cut back to the old capacity so they always have the same length as
        // quadsCapacity.
        const size_t kept = size_t(quadsCapacity);
        quadTexCoords.resize(kept);
        quadOffsets.resize(kept);
        quadRects.resize(kept);
        quadRotated.resize(kept);
        return;
    }
    quadsCapacity = n;
}

// An index outside the capacity or a null rectangle is ignored; setQuadsCapacity must come first.
void Texture2D::setQuadAt(const Rectangle* r, bool rotated, int index) {
    if (!r || index < 0 || index >= quadsCapacity) return;
    quadRects[index] = *r;
    quadRotated[index] = rotated ? 1 : 0;
    // Computed after the rectangle and rotation are stored, because getTextureCoordinates reads
    // both for this index.
    quadTexCoords[index] = getTextureCoordinates(index, Rectangle{0, 0, r->width, r->height});
    quadOffsets[index] = Vector{0, 0};
}

void Texture2D::addToQuadOffsetsXY(float dx, float dy) {
    // Shifts the offsets of every quad up to the capacity, including ones never set.
    for (int i = 0; i < quadsCapacity; ++i) {
        quadOffsets[i].x += dx;
        quadOffsets[i].y += dy;
    }
}

// Applies to whatever texture is bound to GL_TEXTURE_2D, so it must follow the bind.
void Texture2D::applyTexParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(wrapT));
}

void Texture2D::rebind() {
    ResourcePathResolver resolve = resourcePathResolver;
    // Textures made from bytes or texels have no file to come back from;
    // a table texture has one whatever its id (resource 0 is a real one).
    if (!tableResource || !resolve) return;
    LString* path = resolve(resourceId);
    // bindWithPath returns at once while the texture has a name, so this restores texels only
    // after rebindStarted or rebindTexture cleared it.
    if (path) bindWithPath(path, false);
}

void Texture2D::dealloc() {
    // Leaves the registry first so a rebind walk cannot reach a texture being torn down.
    unlink();
    if (name != kNoName) {
        // Held quads still refer to this name, so they are drawn before the texture is deleted.
        drawHeldQuads();
        quad_batch::textureBindingChanged();
        GLuint n = name;
        glDeleteTextures(1, &n);
        name = kNoName;
    }
    freeOwnedPixels();
    LObject::dealloc();
}

namespace {

// Whether every texel of the rectangle (inside the picture) is opaque, for
// the uncompressed formats; false for formats whose texels cannot be read.
bool texelsOpaque(const unsigned char* pixels, Texture2DPixelFormat format, int width, int x0, int y0, int x1,
                  int y1) {
    // Compressed formats give fewer than 8 bits here; findOpaqueAreas never calls this for them.
    // The stride uses the stored, padded width.
    const size_t bytes = size_t(LImage::bitsPerTexel(format)) / 8;
    const size_t stride = size_t(width) * bytes;
    for (int y = y0; y < y1; ++y) {
        const unsigned char* row = pixels + size_t(y) * stride + size_t(x0) * bytes;
        const int n = x1 - x0;
        switch (format) {
        case Texture2DPixelFormat::RGBA8888:
            for (int i = 0; i < n; ++i)
                if (row[size_t(i) * 4 + 3] != 255) return false;
            break;
        case Texture2DPixelFormat::LA88:
            for (int i = 0; i < n; ++i)
                if (row[size_t(i) * 2 + 1] != 255) return false;
            break;
        case Texture2DPixelFormat::RGBA4444:
        case Texture2DPixelFormat::RGBA5551: {
            // RGBA4444 keeps alpha in the low four bits and RGBA5551 in the lowest bit; memcpy
            // reads the 16-bit texel without an aligned load.
            const uint16_t mask = format == Texture2DPixelFormat::RGBA4444 ? 0xF : 0x1;
            for (int i = 0; i < n; ++i) {
                uint16_t v;
                std::memcpy(&v, row + size_t(i) * 2, 2);
                if ((v & mask) != mask) return false;
            }
            break;
        }
        case Texture2DPixelFormat::RGB565:
        // Formats without alpha need no scan: the first row already answers true.
        case Texture2DPixelFormat::L8: return true;  // no alpha: opaque
        default: return false;
        }
    }
    return true;
}

}  // namespace

// Finds the texel rectangle that bilinear sampling of the quad can read: the box around all four
// corners, widened by one texel on each side.
bool Texture2D::sampledTexels(const Quad2D& tc, TexelRect& out) const {
    const float us[4] = {tc.tl.x, tc.tr.x, tc.bl.x, tc.br.x}, vs[4] = {tc.tl.y, tc.tr.y, tc.bl.y, tc.br.y};
    float u0 = us[0], u1 = us[0], v0 = vs[0], v1 = vs[0];
    for (int i = 1; i < 4; ++i) {
        u0 = std::min(u0, us[i]), u1 = std::max(u1, us[i]);
        v0 = std::min(v0, vs[i]), v1 = std::max(v1, vs[i]);
    }
    // Coordinates beyond [-1, 2] are rejected; the negated test also rejects NaN, which fails
    // every comparison.
    if (!(u0 >= -1.0f && u1 <= 2.0f && v0 >= -1.0f && v1 <= 2.0f)) return false;  // also NaN
    // A sample at p (in texels) reads texels floor(p - 0.5) and the one
    // after it.
    int x0 = int(std::floor(u0 * float(width) - 0.5f)), x1 = int(std::floor(u1 * float(width) - 0.5f)) + 2;
    int y0 = int(std::floor(v0 * float(height) - 0.5f)), y1 = int(std::floor(v1 * float(height) - 0.5f)) + 2;
    const bool clampS = wrapS == kClampToEdge, clampT = wrapT == kClampToEdge;
    // Outside the picture a non-clamping wrap reads texels from the far edge, which this rectangle
    // would not cover, so such quads are not classified.
    if ((!clampS && (x0 < 0 || x1 > width)) || (!clampT && (y0 < 0 || y1 > height))) return false;
    x0 = std::clamp(x0, 0, width), x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height), y1 = std::clamp(y1, 0, height);
    // Nothing left after clamping: the quad samples no texel of the picture.
    if (x1 <= x0 || y1 <= y0) return false;
    out = TexelRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

void Texture2D::findOpaqueAreas() {
    forgetOpaqueAreas();
    // Needs texels in memory, so it must run before the upload frees owned pixels.
    if (!pixels || width <= 0 || height <= 0) return;
    const uint64_t bits = uint64_t(LImage::bitsPerTexel(pixelFormat));
    // Skips compressed formats and buffers too small for width x height texels, so texelsOpaque
    // never reads past dataSize.
    if (bits < 8 || uint64_t(width) * uint64_t(height) * bits / 8 > uint64_t(std::max(dataSize, 0))) return;
    const unsigned char* px = static_cast<const unsigned char*>(pixels);
    auto opaque = [&](const TexelRect& r) {
        return texelsOpaque(px, pixelFormat, width, r.x, r.y, r.x + r.width, r.y + r.height);
    };
    const TexelRect whole{0, 0, width, height};
    // A fully opaque picture needs one area; otherwise each non-empty quad whose sampled rectangle
    // is opaque becomes an area.
    if (opaque(whole)) {
        opaqueAreas_.push_back(whole);
    } else {
        for (int i = 0; i < quadsCapacity; ++i) {
            TexelRect r{};
            if (quadRects[i].width > 0 && quadRects[i].height > 0 && sampledTexels(quadTexCoords[i], r) && opaque(r))
                opaqueAreas_.push_back(r);
        }
    }
    // Set only when the scan ran, even if it found no area; the early returns leave it false.
    opaqueAreasKnown_ = true;
}

bool Texture2D::samplesOnlyOpaqueTexels(const Quad2D& texCoords) const {
    // With no known area every draw takes the ordinary path.
    if (opaqueAreas_.empty()) return false;
    TexelRect r{};
    if (!sampledTexels(texCoords, r)) return false;
    for (const TexelRect& a : opaqueAreas_)
        if (r.x >= a.x && r.y >= a.y && r.x + r.width <= a.x + a.width && r.y + r.height <= a.y + a.height)
            return true;
    return false;
}

void Texture2D::freeOwnedPixels() {
    // Borrowed buffers are only dropped, never freed.
    if (pixels && ownsPixels) LImage::freePixels(static_cast<unsigned char*>(pixels));
    pixels = nullptr;
    dataSize = 0;
}

void Texture2D::takePicture(LImage::Picture& picture) {
    // The old buffer is released and the opaque areas forgotten, since they described the old
    // texels.
    freeOwnedPixels();
    forgetOpaqueAreas();
    pixelFormat = picture.format;
    width = picture.width;
    height = picture.height;
    maxS = picture.maxS;
    maxT = picture.maxT;
    dataSize = int(picture.dataSize);
    // Ownership moves out of the picture; the caller's Picture no longer holds the buffer.
    pixels = picture.pixels.release();
    ownsPixels = 1;
}

namespace {

// A picture file read and decoded.
struct DecodedFile {
    // Fields the decode fills; status stays Truncated when the file could not be read.
    bool read = false;  // the file's bytes could be read (and were not none)
    int fileFormat = 0;
    LImage::LoadStatus status = LImage::LoadStatus::Truncated;
    LImage::Picture picture;
};

// Standard types only: it also runs on a decode-ahead thread.
void decodeFile(const std::string& path, Texture2DPixelFormat format, DecodedFile& out) {
    std::vector<uint8_t> bytes;
    // An empty file counts as unreadable, and nothing is decoded.
    out.read = LNative::FileManager::readBytes(path, bytes) && !bytes.empty();
    if (!out.read) return;
    out.fileFormat = LNative::ImageChecker::getImageFormat(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The reader lets the decoder fetch further files that belong to this path.
    const LImage::ContinuationReader files = LImage::fileContinuations(path);
    out.status = LImage::decodePicture(out.fileFormat, bytes.data(), bytes.size(), format, &files, out.picture);
}

// The one picture decoded ahead. The worker writes result alone; the
// others read it only after joining the worker, under the lock.
struct DecodeAhead {
    // Guards path, format, worker and the hand-over of result.
    std::mutex lock;
    std::string path;
    Texture2DPixelFormat format = Texture2DPixelFormat::RGBA8888;
    std::thread worker;  // joinable while a decode is untaken
    DecodedFile result;
    // Number of decodes taken by a texture, counted for decodedAheadTaken.
    std::atomic<int> taken{0};
};

DecodeAhead& decodeAhead() {
    // Never destroyed: no static destructor waits for a decode still
    // running when the process ends.
    static DecodeAhead* ahead = new DecodeAhead;
    return *ahead;
}

// Under the lock: waits for a decode under way and leaves nothing decoded
// ahead; the decode's result, if there was one, goes to out.
void finishDecodeAhead(DecodeAhead& ahead, DecodedFile& out) {
    // Joining first means the worker has finished writing result before it is moved out.
    if (ahead.worker.joinable()) ahead.worker.join();
    out = std::move(ahead.result);
    ahead.result = DecodedFile{};
    ahead.path.clear();
}

bool takeDecodedAhead(const std::string& path, Texture2DPixelFormat format, DecodedFile& out) {
    DecodeAhead& ahead = decodeAhead();
    std::lock_guard<std::mutex> hold(ahead.lock);
    // Only a pending decode for the same path and the same format is taken; otherwise the caller
    // decodes the file itself and a pending decode for another file keeps running.
    if (!ahead.worker.joinable() || ahead.path != path || ahead.format != format) return false;
    finishDecodeAhead(ahead, out);
    // Counts hits only; decodes dropped or replaced are not counted.
    ++ahead.taken;
    return true;
}

}  // namespace

void Texture2D::decodeAhead(const std::string& path, Texture2DPixelFormat format) {
    DecodeAhead& ahead = ::decodeAhead();
    std::lock_guard<std::mutex> hold(ahead.lock);
    // Only one decode ahead exists: a previous one is waited for under the lock and its result
    // dropped, so this call can block until it ends.
    DecodedFile dropped;
    finishDecodeAhead(ahead, dropped);
    try {
        // The path is captured by value; the worker holds a reference to the struct, which is
        // never destroyed.
        ahead.worker = std::thread([&ahead, path, format] { decodeFile(path, format, ahead.result); });
    } catch (const std::system_error&) {
        // finishDecodeAhead already cleared the path, so takeDecodedAhead finds nothing to take.
        return;  // no thread: the texture reads its file itself
    }
    ahead.path = path;
    ahead.format = format;
}

bool Texture2D::dropDecodedAhead() {
    DecodeAhead& ahead = ::decodeAhead();
    std::lock_guard<std::mutex> hold(ahead.lock);
    // Returns whether a decode was pending; dropping it blocks until the worker ends.
    if (!ahead.worker.joinable()) return false;
    DecodedFile dropped;
    finishDecodeAhead(ahead, dropped);
    return true;
}

int Texture2D::decodedAheadTaken() { return ::decodeAhead().taken.load(); }

void Texture2D::bindWithPath(LString* path, bool upload) {
    // A texture that already has a GL name is not read again; rebind relies on this and on names
    // being cleared first.
    if (name != kNoName) return;
    if (path) {
        const std::string file = path->asUtf8();
        DecodedFile decoded;
        if (!takeDecodedAhead(file, pixelFormat, decoded)) decodeFile(file, pixelFormat, decoded);
        if (decoded.read) {
            takeDecoded(decoded.fileFormat, decoded.status, decoded.picture);
        } else {
            // Width, height and maxS are left as they were when the file cannot be read.
            freeOwnedPixels();
            loadStatus_ = LImage::LoadStatus::Truncated;
        }
    }
    // The upload runs even after a failed read, creating a texture from whatever texels remain.
    if (upload) generateGLTexture(false);
}

void Texture2D::bindWithBytes(const char* bytes, int length, bool upload) {
    // Null or empty bytes leave the texels untouched and only mark the load as Truncated.
    if (bytes && length > 0)
        loadPicture(reinterpret_cast<const unsigned char*>(bytes), size_t(length), nullptr);
    else
        loadStatus_ = LImage::LoadStatus::Truncated;
    if (upload) generateGLTexture(false);
}

// more lets the decoder fetch further files; bytes in memory pass null.
void Texture2D::loadPicture(const unsigned char* bytes, size_t length, const LImage::ContinuationReader* more) {
    const int format = LNative::ImageChecker::getImageFormat(reinterpret_cast<const char*>(bytes), length);
    LImage::Picture picture;
    const LImage::LoadStatus status = LImage::decodePicture(format, bytes, length, pixelFormat, more, picture);
    takeDecoded(format, status, picture);
}

void Texture2D::takeDecoded(int fileFormat, LImage::LoadStatus status, LImage::Picture& picture) {
    // The status is kept even on success, for callers that check loadStatus_.
    loadStatus_ = status;
    if (status == LImage::LoadStatus::Ok) {
        takePicture(picture);
        return;
    }
    freeOwnedPixels();
    // Only a failed JPEG clears the size; other failures keep the previous width, height and maxS.
    if (fileFormat == LImage::kJpeg) {
        width = height = 0;
        maxS = maxT = 0.0f;
    }
}

void Texture2D::imageLoaded(void* src, int w, int h, bool premultiply, bool copy) {
    freeOwnedPixels();
    forgetOpaqueAreas();
    if (w <= 0 || h <= 0 || !src) return;
    // Borrowing path: texels are used in place with sizes padded to even, so 7 x 3 becomes 8 x 4
    // with maxS 0.875 and maxT 0.75; loadStatus_ is not changed here.
    if (!premultiply && !copy) {
        width = (w + 1) & ~1;
        height = (h + 1) & ~1;
        pixels = src;
        ownsPixels = 0;
        dataSize = int(uint64_t(width) * uint64_t(height) * uint64_t(LImage::bitsPerTexel(pixelFormat)) / 8);
        maxS = float(w) / float(width);
        maxT = float(h) / float(height);
        return;
    }
    LImage::Picture picture;
    // The caller vouches for the size of its buffer.
    loadStatus_ = LImage::convertPixels(static_cast<const unsigned char*>(src), std::numeric_limits<size_t>::max(), w,
                                        h, pixelFormat, premultiply, picture);
    // The padded size and maxS/maxT are set even when conversion fails, leaving a texture with
    // size but no texels.
    width = (w + 1) & ~1;
    height = (h + 1) & ~1;
    maxS = float(w) / float(width);
    maxT = float(h) / float(height);
    if (loadStatus_ == LImage::LoadStatus::Ok) takePicture(picture);
}

void Texture2D::generateGLTexture(bool force) {
    // fresh means the name was created in this call, so the texture has no stored image yet.
    bool fresh = false;
    if (name == kNoName) {
        GLuint n = 0;
        glGenTextures(1, &n);
        name = n;
        fresh = true;
    } else if (!force && !needsUpload) {
        return;
    }
    // Held quads are drawn with the texture as it was; the binding changes.
    drawHeldQuads();
    quad_batch::textureBindingChanged();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // A partial upload needs an existing image, no whole-picture change and recorded rectangles;
    // if uploadChangedRects refuses (size or format changed, no texels), the code falls through to
    // a full upload.
    if (!fresh && !force && !wholeChanged_ && !changedRects_.empty() && uploadChangedRects()) {
        needsUpload = 0;
        return;
    }
    applyTexParameters();
    // Last chance to look at the pixels: they go after the upload. A
    // texture uploaded again may have had its pixels changed by hand
    // (needsUpload set directly): it is looked at again.
    if (!opaqueAreasKnown_ || !fresh) findOpaqueAreas();

    const GLsizei w = width, h = height;
    auto plain = [&](GLenum format, GLenum type) {
        // Pixels may be null: glTexImage2D then allocates the storage without filling it.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), w, h, 0, format, type, pixels);
    };
    auto compressed = [&](GLenum internalFormat, GLsizei size) {
        // Compressed data cannot be uploaded from nothing, so the call is skipped without pixels.
        if (!pixels) return;
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, w, h, 0, size, pixels);
    };
    switch (pixelFormat) {
    case Texture2DPixelFormat::RGBA8888: plain(GL_RGBA, GL_UNSIGNED_BYTE); break;
    case Texture2DPixelFormat::RGB565: plain(GL_RGB, GL_UNSIGNED_SHORT_5_6_5); break;
    case Texture2DPixelFormat::RGBA4444: plain(GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4); break;
    case Texture2DPixelFormat::RGBA5551: plain(GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1); break;
    // A name is still created and the stored size recorded, but GL receives no image.
    case Texture2DPixelFormat::SINGLE8: break;  // kept in memory only
    case Texture2DPixelFormat::L8:
        // Rows of one byte per texel need not be 4-byte aligned.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        plain(GL_LUMINANCE, GL_UNSIGNED_BYTE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        break;
    case Texture2DPixelFormat::LA88: plain(GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE); break;
    case Texture2DPixelFormat::PVRTC2:
    case Texture2DPixelFormat::PVRTC4:
        if (!hasExtension("GL_IMG_texture_compression_pvrtc")) {
            std::fprintf(stderr,
                         "Texture2D: PVRTC texture (resource %d, %d x %d) refused: the GL driver does not offer "
                         "GL_IMG_texture_compression_pvrtc\n",
                         resourceId, width, height);
            // Marked Unsupported, yet the stored size is recorded and owned texels are freed below
            // like any upload.
            loadStatus_ = LImage::LoadStatus::Unsupported;
        } else if (pixelFormat == Texture2DPixelFormat::PVRTC2) {
            compressed(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, dataSize);
        } else {
            compressed(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, dataSize);
        }
        break;
    case Texture2DPixelFormat::DXT1:
    case Texture2DPixelFormat::DXT3:
    case Texture2DPixelFormat::DXT5:
        if (!hasS3tc(pixelFormat)) {
            std::fprintf(stderr,
                         "Texture2D: DXT texture (resource %d, %d x %d) refused: the GL driver does not offer "
                         "S3TC texture compression\n",
                         resourceId, width, height);
            loadStatus_ = LImage::LoadStatus::Unsupported;
        } else {
            GLenum f = pixelFormat == Texture2DPixelFormat::DXT1   ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT
                       : pixelFormat == Texture2DPixelFormat::DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                                   : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
            compressed(f, dataSize);
        }
        break;
    }
    // Recorded so that uploadChangedRects can tell whether sub-updates still match the image GL
    // holds.
    storedWidth_ = width;
    storedHeight_ = height;
    storedFormat_ = pixelFormat;
    changedRects_.clear();
    wholeChanged_ = false;
    if (const UploadObserver& observer = uploadObserver()) observer(UploadRecord{name, 0, 0, width, height, true});
    // Owned texels go after the upload; a later partial update then finds no pixels and falls back
    // to a full upload.
    if (ownsPixels) freeOwnedPixels();
    needsUpload = 0;
}

bool Texture2D::uploadChangedRects() {
    // Sub-updates need texels in memory and a GL image of the same size and format; otherwise the
    // caller uploads the whole picture.
    if (!pixels || storedWidth_ != width || storedHeight_ != height || storedFormat_ != pixelFormat) return false;
    GLenum format = GL_RGBA, type = GL_UNSIGNED_BYTE;
    size_t bytes = 4;
    switch (pixelFormat) {
    case Texture2DPixelFormat::RGBA8888: break;
    case Texture2DPixelFormat::RGB565: format = GL_RGB, type = GL_UNSIGNED_SHORT_5_6_5, bytes = 2; break;
    case Texture2DPixelFormat::RGBA4444: type = GL_UNSIGNED_SHORT_4_4_4_4, bytes = 2; break;
    case Texture2DPixelFormat::RGBA5551: type = GL_UNSIGNED_SHORT_5_5_5_1, bytes = 2; break;
    case Texture2DPixelFormat::L8: format = GL_LUMINANCE, bytes = 1; break;
    case Texture2DPixelFormat::LA88: format = GL_LUMINANCE_ALPHA, bytes = 2; break;
    default: return false;  // compressed or kept in memory only
    }
    const unsigned char* base = static_cast<const unsigned char*>(pixels);
    const size_t stride = size_t(width) * bytes;
    // GLES2 has no row length for unpacking: a rectangle narrower than the
    // picture is gathered into rows of its own first.
    static std::vector<unsigned char> gathered;
    // Gathered rows can have any byte length, so rows are read byte aligned; 4 is restored after
    // the loop.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const TexelRect& changed : changedRects_) {
        // Each rectangle is clipped to the picture first; one wholly outside is skipped.
        const int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
        const int x1 = std::min(changed.x + changed.width, width), y1 = std::min(changed.y + changed.height, height);
        if (x1 <= x0 || y1 <= y0) continue;
        const int w = x1 - x0, h = y1 - y0;
        const unsigned char* rows = base + size_t(y0) * stride;
        // With width 64 in RGBA8888 and a rectangle 8 texels wide at x 10, each 32-byte row is
        // copied from offset 40 of a 256-byte stride; full-width rectangles are read straight from
        // the picture.
        if (w != width) {
            const size_t rowBytes = size_t(w) * bytes;
            gathered.resize(rowBytes * size_t(h));
            for (int row = 0; row < h; ++row)
                std::memcpy(gathered.data() + size_t(row) * rowBytes, rows + size_t(row) * stride + size_t(x0) * bytes,
                            rowBytes);
            rows = gathered.data();
        }
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, format, type, rows);
        if (const UploadObserver& observer = uploadObserver()) observer(UploadRecord{name, x0, y0, w, h, false});
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    changedRects_.clear();
    // Owned texels are freed as after a full upload, so another change needs new texels.
    if (ownsPixels) freeOwnedPixels();
    return true;
}

void Texture2D::markRectChanged(int x, int y, int w, int h) {
    // needsUpload is set even for an empty rectangle or when the whole picture is already marked
    // changed.
    needsUpload = 1;
    forgetOpaqueAreas();
    if (wholeChanged_ || w <= 0 || h <= 0) return;
    changedRects_.push_back(TexelRect{x, y, w, h});
    // Many small changes in one frame go out as the rectangle around them.
    constexpr size_t kMostRects = 16;
    // With more than 16 rectangles they merge into their bounding box: (0, 0, 2, 2) and (10, 10,
    // 2, 2) become (0, 0, 12, 12).
    if (changedRects_.size() > kMostRects) {
        TexelRect all = changedRects_.front();
        for (const TexelRect& r : changedRects_) {
            const int x1 = std::max(all.x + all.width, r.x + r.width), y1 = std::max(all.y + all.height, r.y + r.height);
            all.x = std::min(all.x, r.x);
            all.y = std::min(all.y, r.y);
            all.width = x1 - all.x;
            all.height = y1 - all.y;
        }
        changedRects_.assign(1, all);
    }
}

void Texture2D::markWholeChanged() {
    needsUpload = 1;
    forgetOpaqueAreas();
    // Later rectangles are ignored until the next upload resets this flag.
    wholeChanged_ = true;
    changedRects_.clear();
}

void Texture2D::setUploadObserver(UploadObserver observer) { uploadObserver() = std::move(observer); }

namespace {
struct UploadQueue {
    std::mutex lock;
    // Each entry holds a reference taken by queueUpload and dropped by uploadQueued.
    std::deque<Texture2D*> textures;  // each holds a reference
};
UploadQueue& uploadQueue() {
    static UploadQueue* queue = new UploadQueue;  // never destroyed: used until exit
    return *queue;
}
}  // namespace

void Texture2D::queueUpload(Texture2D* texture) {
    if (!texture) return;
    // The reference keeps the texture alive while it waits in the queue.
    texture->retain();
    UploadQueue& q = uploadQueue();
    std::lock_guard<std::mutex> lock(q.lock);
    q.textures.push_back(texture);
}

int Texture2D::uploadQueued(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    UploadQueue& q = uploadQueue();
    // The first texture is always handled, even with a budget of zero; the time is checked before
    // each one after it.
    for (bool first = true;; first = false) {
        Texture2D* t = nullptr;
        {
            std::lock_guard<std::mutex> lock(q.lock);
            if (q.textures.empty()) return 0;
            if (!first && std::chrono::duration<double>(Clock::now() - start).count() >= budgetSeconds)
                return int(q.textures.size());
            t = q.textures.front();
            q.textures.pop_front();
        }
        // Freed meanwhile: no upload for nobody. Uploaded already (drawn):
        // nothing left to do.
        if (t->retainCount() > 1 && (t->name == kNoName || t->needsUpload)) t->generateGLTexture(false);
        t->release();
    }
}

int Texture2D::queuedUploads() {
    UploadQueue& q = uploadQueue();
    std::lock_guard<std::mutex> lock(q.lock);
    return int(q.textures.size());
}

Quad2D Texture2D::getTextureCoordinates(int quad, Rectangle r) const {
    const float su = uPerUnit, sv = vPerUnit;
    // A rotated quad is stored turned: r.y runs along s and r.x along t. Quad (16, 0) with r (0,
    // 0, 10, 4) gives s from 16 to 20 units and t from 0 to 10 units.
    if (quad >= 0 && quad < quadsCapacity && quadRotated[quad]) {
        const Rectangle& q = quadRects[quad];
        const float s0 = (q.x + r.y) * su, s1 = s0 + r.height * su;
        const float t0 = (q.y + r.x) * sv, t1 = t0 + r.width * sv;
        return Quad2D{{s0, t0}, {s0, t1}, {s1, t0}, {s1, t1}};
    }
    float x0 = r.x, y0 = r.y;
    // An index outside the quads (such as -1) reads r in units of the whole texture.
    if (quad >= 0 && quad < quadsCapacity) {
        x0 += quadRects[quad].x;
        y0 += quadRects[quad].y;
    }
    return Quad2D{{x0 * su, y0 * sv},
                  {(x0 + r.width) * su, y0 * sv},
                  {x0 * su, (y0 + r.height) * sv},
                  {(x0 + r.width) * su, (y0 + r.height) * sv}};
}

Vector Texture2D::getQuadSize(int quad) const {
    if (quad >= 0 && quad < quadsCapacity) return Vector{quadRects[quad].width, quadRects[quad].height};
    // Outside the quads the whole picture's size in units is returned.
    return Vector{quickWidth, quickHeight};
}

void Texture2D::setScale(float x, float y) {
    scaleX = x;
    scaleY = y;
    // The quick sizes and per-unit factors depend on the scale, so they are recomputed.
    calculateForQuickDrawing();
}

void Texture2D::reg() {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    // Registering twice is harmless; a texture joins the list at the tail once.
    if (registered_) return;
    next = nullptr;
    previous = tail;
    if (tail)
        tail->next = this;
    else
        root = this;
    tail = this;
    registered_ = true;
}

void Texture2D::unlink() {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    if (!registered_) return;
    // Moving the cursor on keeps a running rebind walk valid when its current texture leaves.
    if (rebindCursor == this) rebindCursor = next;
    if (previous)
        previous->next = next;
    else
        root = next;
    if (next)
        next->previous = previous;
    else
        tail = previous;
    next = previous = nullptr;
    registered_ = false;
}

bool Texture2D::isRegistered() const {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    return registered_;
}

int Texture2D::registeredCount() {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    int n = 0;
    for (Texture2D* t = root; t; t = t->next) ++n;
    return n;
}

void Texture2D::setAliasTexParameters() {
    // Only textures initialized later through prepareForInitialization take these; existing
    // textures and initWithData keep their own filters.
    defaultMinFilter = kNearest;
    defaultMagFilter = kNearest;
}
void Texture2D::setAntiAliasTexParameters() {
    defaultMinFilter = kLinear;
    defaultMagFilter = kLinear;
}
Texture2D::TexParams Texture2D::defaultTexParams() {
    return TexParams{defaultMinFilter, defaultMagFilter, defaultWrapS, defaultWrapT};
}

void Texture2D::setResourcePathResolver(ResourcePathResolver resolver) { resourcePathResolver = resolver; }

int Texture2D::rebindStarted() {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    rebindCursor = root;
    int n = 0;
    // The old names belonged to the lost context: forget, do not delete.
    for (Texture2D* t = root; t; t = t->next, ++n) t->name = kNoName;
    return n;
}

bool Texture2D::rebindNext() {
    // The lock is held across the re-read so that no other thread can
    // unlink and free the texture meanwhile.
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    if (!rebindCursor) return false;
    Texture2D* t = rebindCursor;
    t->rebind();
    // rebind may have unlinked t (moving the cursor already); only advance
    // from a texture that is still the cursor.
    if (rebindCursor == t) rebindCursor = t->next;
    // Returns whether textures are left to restore.
    return rebindCursor != nullptr;
}

Texture2D* Texture2D::rebindTexture(int resourceId, bool markNotUploaded) {
    std::lock_guard<std::recursive_mutex> lock(registryLock());
    for (Texture2D* t = root; t; t = t->next) {
        if (!t->tableResource || t->resourceId != resourceId) continue;
        // Without markNotUploaded the name stays and bindWithPath returns at once, so nothing is
        // reread; only the first texture with the id is handled.
        if (markNotUploaded) t->name = kNoName;
        t->rebind();
        return t;
    }
    return nullptr;
}

Texture2D* FileTexture2D::initWithPath(LString* p, bool upload, Texture2DPixelFormat format) {
    // The path is stored before initialization so rebind has it; it comes first in the list of
    // steps.
    path = p;
    if (!Texture2D::initWithPath(p, upload, format)) return nullptr;
    // Registered only after the base initialization succeeds.
    reg();
    return this;
}

Texture2D* FileTexture2D::initWithBytesAndPath(const char* bytes, int length, LString* p, bool upload,
                                               Texture2DPixelFormat format) {
    path = p;
    // Registered through initWithBytes; the path lets rebind reread the file later.
    return Texture2D::initWithBytes(bytes, length, upload, format);
}

// Rereads from the stored path instead of asking the resolver; like the base rebind it does
// nothing while the texture has a name.
void FileTexture2D::rebind() { bindWithPath(path.get(), false); }

