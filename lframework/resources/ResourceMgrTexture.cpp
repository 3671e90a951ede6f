// Atlas picture resources.

#include <cmath>
#include <cstdint>

#include "resources/ResourceMgr.h"
#include "gfx/ScreenSizeMgr.h"
#include "gfx/Texture2D.h"
#include "ios/LString.h"

namespace {

// After a context loss a texture of the table is re-read from the file of
// its resource entry at the current resolution.
LString* resourcePath(int resourceId) {
    ResourceMgr* mgr = ResourceMgr::current();
    LString* path = mgr ? mgr->getResPath(resourceId, RESOLUTION_ANY) : nullptr;
    return path ? ResourceMgr::getBundlePath(path) : nullptr;
}

struct ResolverInstall {
    ResolverInstall() { Texture2D::setResourcePathResolver(&resourcePath); }
} gResolverInstall;

}  // namespace

LObject* ResourceMgr::loadTextureImageInfo(LString* path, const ImageInfo* info, float sx, float sy, int id,
                                           bool uploadNow) {
    if (!path || !info) return nullptr;
    if (info->flags & 1)
        Texture2D::setAntiAliasTexParameters();
    else
        Texture2D::setAliasTexParameters();
    Texture2D* texture = LAlloc<Texture2D>();
    // A picture that could not be read or decoded is no resource. It is
    // uploaded once its quads are known, so that their opaque places are
    // found while the pixels are still in memory.
    if (!texture->initWithPath(getBundlePath(path), false, Texture2DPixelFormat(info->pixelFormat)) ||
        texture->loadStatus() != LImage::LoadStatus::Ok || texture->width <= 0 || texture->height <= 0) {
        texture->release();
        return nullptr;
    }
    if (!info->scaleWithResolution) {
        sx = ScreenSizeMgr::ASPECT_RATIO.x;
        sy = ScreenSizeMgr::ASPECT_RATIO.y;
    }
    if (!(sx > 0) || !(sy > 0)) sx = sy = 1.0f;
    texture->setScale(sx, sy);
    texture->preCutWidth = NAN;
    texture->preCutHeight = NAN;
    int count = info->quadCount;
    if (count > 0 && info->quads && count <= 0xFFFF) {
        texture->setQuadsCapacity(count);
        for (int i = 0; i < count && i < texture->quadsCapacity; ++i) {
            const float* q = info->quads + size_t(i) * 4;
            Rectangle r{q[0] / sx, q[1] / sy, q[2] / sx, q[3] / sy};
            texture->setQuadAt(&r, info->quadFlags ? info->quadFlags[i] != 0 : false, i);
        }
        if (info->offsets) {
            for (int i = 0; i < count && i < texture->quadsCapacity; ++i) {
                texture->quadOffsets[i].x = info->offsets[size_t(i) * 2] / sx;
                texture->quadOffsets[i].y = info->offsets[size_t(i) * 2 + 1] / sy;
            }
            if (info->untrimmedWidth != 0 && info->untrimmedHeight != 0) {
                texture->preCutWidth = info->untrimmedWidth / sx;
                texture->preCutHeight = info->untrimmedHeight / sy;
            }
        }
    }
    texture->findOpaqueAreas();
    if (uploadNow) texture->generateGLTexture(false);
    texture->setTableResourceId(id);
    texture->autorelease();
    texture->reg();
    // Decoded for a later upload (the loader thread): the main thread
    // uploads it at one of the next frames and lets its pixels go.
    if (!uploadNow) Texture2D::queueUpload(texture);
    return texture;
}
