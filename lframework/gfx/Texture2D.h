#pragma once
// Texture2D: one picture in graphics memory with its atlas quad table (the
// rectangles of the sub-pictures packed into it, their texture coordinates,
// offsets and rotation flags). Pictures are read from files or memory in
// every format of the program (raw container with continuation files, PNG,
// JPEG, PVR, DDS, WebP), padded to even sizes, premultiplied where the
// format asks for it, and uploaded lazily: the loader thread decodes, the
// first draw on the main thread uploads. Every texture sits on one global
// registry so that all of them can be reloaded after the graphics context
// is lost. FileTexture2D remembers the file it was read from.
//
// Threads: decoding and reg() may run on the resource loader thread; every
// GL call (upload, drawing, deleting an uploaded texture, rebinding) runs on
// the main thread. The registry is guarded by its own lock.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/image/PictureDecoder.h"
#include "gfx/image/PixelFormat.h"
#include "math/Geometry.h"
#include "ios/LObject.h"
#include "ios/LString.h"


class Texture2D : public LObject {
public:
    // The GL name of a texture without a texture object.
    static constexpr unsigned kNoName = 0x10000;

    // GL values of the texture parameters (kept free of GL headers here).
    static constexpr unsigned kNearest = 0x2600;      // GL_NEAREST
    static constexpr unsigned kLinear = 0x2601;       // GL_LINEAR
    static constexpr unsigned kClampToEdge = 0x812F;  // GL_CLAMP_TO_EDGE
    static constexpr unsigned kRepeat = 0x2901;       // GL_REPEAT

    struct TexParams {
        unsigned minFilter, magFilter, wrapS, wrapT;
    };

    const char* className() const override { return "Texture2D"; }

    // GL name kNoName, no pixels, parameters from the defaults, scale 1,
    // no quads.
    virtual void prepareForInitialization();
    // Reads the file. Does not register the texture (the creator calls reg).
    virtual Texture2D* initWithPath(LString* path, bool upload, Texture2DPixelFormat format);
    // Decodes bytes in memory (no raw container); registers the texture.
    virtual Texture2D* initWithBytes(const char* bytes, int length, bool upload, Texture2DPixelFormat format);
    // A texture from raw texels in the given format. With copy the texels
    // are copied (into a padded buffer for the uncompressed formats);
    // without, they are borrowed and must outlive the upload.
    virtual Texture2D* initWithData(const void* pixels, Texture2DPixelFormat format, unsigned width, unsigned height,
                                    bool upload, bool copy);

    // Whole picture at p, quick size.
    virtual void drawAtPoint(Vector p, bool mask);
    // The same mirrored in y (pushes diag(1, -1, 1)).
    virtual void drawAtPointInvertedByY(Vector p, bool mask);
    // Sub-rectangle r of a quad (of the whole texture for quad -1) at p.
    virtual void drawRectAtPoint(int quad, Rectangle r, Vector p, bool mask);
    virtual void drawRectAtRect(Quad2D texCoords, Quad2D vertices, bool mask);
    virtual void drawRectAtPoly(Quad2D texCoords, const Vector* vertices, bool mask);
    virtual void drawQuadAtPoint(int quad, Vector p, bool mask);
    virtual void drawQuadAtPoly(int quad, const Vector* vertices, bool mask);
    virtual void calculateForQuickDrawing();
    // Grows the quad arrays to n entries (never shrinks).
    virtual void setQuadsCapacity(int n);
    // Stores quad index (ignored outside the capacity).
    virtual void setQuadAt(const Rectangle* r, bool rotated, int index);
    virtual void addToQuadOffsetsXY(float dx, float dy);
    // Sets the filters and wraps of the bound texture from the fields.
    virtual void applyTexParameters();
    // Re-reads the picture after a context loss (upload at the next draw).
    virtual void rebind();

    void dealloc() override;

    // Reads and decodes a file; nothing when the texture has a texture
    // object already.
    void bindWithPath(LString* path, bool upload);
    void bindWithBytes(const char* bytes, int length, bool upload);
    // Decodes a picture in any format (PNG in the texture's pixel format)
    // and takes its texels; on failure the texture holds no pixels (a
    // failed JPEG leaves it 0 x 0). The raw container is decoded only with
    // a reader of its continuation files: it is read from files only.
    void loadPicture(const unsigned char* bytes, size_t length, const LImage::ContinuationReader* more);
    // Takes texels in: pads to even sizes; with premultiply the source is
    // 32-bit B, G, R, A and is premultiplied into the pixel format (0-3);
    // otherwise copied as stored (copy) or borrowed (no copy).
    void imageLoaded(void* pixels, int width, int height, bool premultiply, bool copy);
    // Creates the texture object when there is none and uploads the
    // pixels; with an object already, uploads only when forced or when the
    // needs-upload flag is set. Owned pixels are dropped after the upload.
    // A texture object that holds the whole picture already and has only
    // changed rectangles pending (markRectChanged) gets those rectangles
    // alone (glTexSubImage2D); anything else uploads the whole picture.
    void generateGLTexture(bool force);
    // The pixels in memory changed inside w x h texels at (x, y): the next
    // upload sends that rectangle only, when the texture object holds the
    // whole picture. Marks the texture for upload.
    void markRectChanged(int x, int y, int w, int h);
    // The whole picture in memory changed: the next upload sends all of it.
    void markWholeChanged();
    Quad2D getTextureCoordinates(int quad, Rectangle r) const;
    // Looks at the pixels in memory (nothing without them) for the places
    // that draw only opaque texels: the whole picture when every texel is
    // opaque, else each quad whose texels, and the ring of one texel
    // around them that filtering reads, all are. Pixels that change later
    // (markRectChanged, markWholeChanged, a new picture) forget them; a
    // whole upload looks again while it still has the pixels.
    void findOpaqueAreas();
    // Whether every texel that drawing with these texture coordinates can
    // sample (filtering reaches one texel beyond them) lies in a place
    // findOpaqueAreas found opaque. False while nothing was found.
    bool samplesOnlyOpaqueTexels(const Quad2D& texCoords) const;
    Vector getQuadSize(int quad) const;
    void setScale(float x, float y);
    // Appends the texture to the registry.
    void reg();

    // Outcome of the last decode (Ok when nothing was refused).
    LImage::LoadStatus loadStatus() const { return loadStatus_; }
    bool isRegistered() const;

    // Default filters of textures created afterwards: nearest / linear.
    static void setAliasTexParameters();
    static void setAntiAliasTexParameters();
    static TexParams defaultTexParams();

    // Textures decoded away from the main thread wait in one queue for
    // their upload, so that their pixels in memory are let go soon after
    // decoding instead of at their first draw (any thread; the queue holds
    // a reference).
    static void queueUpload(Texture2D* texture);
    // Main thread, before a frame's drawing: uploads queued textures, at
    // least one, until budgetSeconds have passed; a texture that nobody
    // but the queue holds any more is let go without an upload. Returns
    // how many still wait.
    static int uploadQueued(double budgetSeconds);
    static int queuedUploads();

    // One upload to GL: the texture object, the rectangle of texels sent
    // and whether it was the whole picture (the texture object's storage
    // made anew) or a rectangle of it.
    struct UploadRecord {
        unsigned name;
        int x, y, width, height;
        bool whole;
    };
    // Told of every upload (main thread); empty: nobody listens.
    using UploadObserver = std::function<void(const UploadRecord&)>;
    static void setUploadObserver(UploadObserver observer);

    // A picture file read and decoded ahead of need on a thread of its own
    // (e.g. while the main thread makes the window and the GL context). The
    // next bindWithPath (initWithPath) of the same path in the same pixel
    // format takes the result, waiting for the decode's end when it is not
    // over yet, instead of reading the file itself; any other path reads
    // its file as usual. One picture at a time: a new call drops the
    // previous one. The thread builds no framework object.
    static void decodeAhead(const std::string& path, Texture2DPixelFormat format);
    // Drops a picture decoded ahead that no texture took, once its decode
    // is over; true when there was one.
    static bool dropDecodedAhead();
    // How many textures of this process took a picture decoded ahead.
    static int decodedAheadTaken();

    // Rebinding after a context loss, one texture per call of rebindNext.
    static int rebindStarted();
    static bool rebindNext();
    static Texture2D* rebindTexture(int resourceId, bool markNotUploaded);

    // How rebind finds the file of a resource-table texture: set by the
    // resource manager (the path of the resource entry at the default
    // resolution, resolved in the bundle). Null: such textures are not
    // re-read.
    using ResourcePathResolver = LString* (*)(int resourceId);
    static void setResourcePathResolver(ResourcePathResolver resolver);

    // The registry (creation order) and its lock. Hold the lock while
    // walking it from outside.
    static Texture2D* root;
    static Texture2D* tail;
    static std::recursive_mutex& registryLock();
    static int registeredCount();

    // Marks the texture as the picture of resource-table entry id (any id,
    // 0 included): rebind re-reads it through the resource path resolver.
    void setTableResourceId(int id) {
        resourceId = id;
        tableResource = 1;
    }

    // Fields.
    int resourceId;  // meaningful only when tableResource is set
    unsigned name;
    int width, height;  // padded size in texels
    Texture2DPixelFormat pixelFormat;
    float maxS, maxT;
    float quickWidth, quickHeight;
    float uPerUnit, vPerUnit;
    uint8_t needsUpload;
    float scaleX, scaleY;
    int dataSize;
    void* pixels;
    uint8_t ownsPixels;
    unsigned minFilter, magFilter, wrapS, wrapT;
    // Per-quad data, quadsCapacity entries each (see setQuadsCapacity).
    std::vector<Quad2D> quadTexCoords;
    std::vector<Vector> quadOffsets;
    float preCutWidth, preCutHeight;
    int quadsCapacity;
    Texture2D* next;
    Texture2D* previous;
    std::vector<Rectangle> quadRects;
    std::vector<uint8_t> quadRotated;
    uint8_t tableResource;  // set by setTableResourceId

protected:
    // A rectangle of texels waiting for upload.
    struct TexelRect {
        int x, y, width, height;
    };
    // Sends the changed rectangles; false when they cannot go alone.
    bool uploadChangedRects();
    void freeOwnedPixels();
    void takePicture(LImage::Picture& picture);
    // Takes a decode's outcome: its texels when it went well, else none.
    void takeDecoded(int fileFormat, LImage::LoadStatus status, LImage::Picture& picture);
    void unlink();

    LImage::LoadStatus loadStatus_;
    bool registered_;
    // Pending changed rectangles; wholeChanged_ sends the whole picture.
    std::vector<TexelRect> changedRects_;
    bool wholeChanged_ = false;
    // What findOpaqueAreas found, in texels (known: it looked at the
    // pixels in memory as they are now).
    std::vector<TexelRect> opaqueAreas_;
    bool opaqueAreasKnown_ = false;
    void forgetOpaqueAreas() {
        opaqueAreas_.clear();
        opaqueAreasKnown_ = false;
    }
    // The texels that filtered drawing with texCoords reads (bilinear
    // filtering reaches the neighbour of a texel), clamped to the picture
    // as clamp-to-edge reads it; false when it reaches past the picture
    // under another wrap mode, or the coordinates are no numbers.
    bool sampledTexels(const Quad2D& texCoords, TexelRect& out) const;
    // Size and format of the storage the texture object was given by its
    // last whole upload (0 x 0: none).
    int storedWidth_ = 0, storedHeight_ = 0;
    Texture2DPixelFormat storedFormat_ = Texture2DPixelFormat::RGBA8888;
};

class FileTexture2D : public Texture2D {
public:
    const char* className() const override { return "FileTexture2D"; }
    // Retains the path, reads the file and registers the texture.
    Texture2D* initWithPath(LString* path, bool upload, Texture2DPixelFormat format) override;
    // Retains the path and decodes the bytes (registered).
    Texture2D* initWithBytesAndPath(const char* bytes, int length, LString* path, bool upload,
                                    Texture2DPixelFormat format);
    void rebind() override;

    LString* getPath() const { return path.get(); }

protected:
    utility::shared<LString> path;
};
