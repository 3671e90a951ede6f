#pragma once
// Records of the resource table: for each resource id one ResRecord with
// one ResEntry per asset resolution, each carrying a type-specific info
// record. The table and every record it points to are owned by whoever
// registers it (a generated catalogue lives for the process).

#include <cstdint>

class LString;

// Asset resolution code a file was made for; 0 means any resolution.
typedef int Resolution;
enum : int {
    RESOLUTION_ANY = 0,
    RESOLUTION_MAX = 6,
};

// Resource types of ResEntry::type.
enum ResourceType : int {
    RES_TYPE_ATLAS = 0,
    RES_TYPE_BITMAP_FONT = 1,
    RES_TYPE_SOUND = 2,
    RES_TYPE_SOUND_2 = 3,
    RES_TYPE_SOUND_3 = 4,
    RES_TYPE_BINARY = 5,
    RES_TYPE_STRINGS = 6,
    RES_TYPE_ELEMENT = 7,
    RES_TYPE_TTFONT = 8,
};

struct ResEntry {
    LString* path;          // bundle file name, relative to the bundle folder
    int type;               // ResourceType; any other value loads nothing
    Resolution resolution;  // 1-6, 0 for any
    const void* info;       // the type's info record, or null
};

struct ResRecord {
    const ResEntry* entries;
    int count;
};

// Atlas picture (type 0).
struct ImageInfo {
    int reserved0[2];
    int pixelFormat;          // Texture2DPixelFormat
    int reserved1;
    int flags;                // bit 0: linear filtering, else nearest
    int scaleWithResolution;  // non-zero: the resolution's normal scale
    float untrimmedWidth, untrimmedHeight;
    int quadCount;
    const float* quads;               // x, y, w, h per quad, atlas pixels
    const float* offsets;             // x, y per quad, or null
    const unsigned char* quadFlags;   // one byte per quad, or null
};

// Bitmap font (type 1).
struct BitmapFontInfo {
    int reserved0[2];
    int pixelFormat;
    int reserved1;
    int flags;
    int scaleWithResolution;
    float charOffset;
    float lineOffset;
    float spaceWidth;
    int quadCount;
    const float* quads;
    LString* characters;  // the characters in quad order
    LString* kerning;     // "k1,v1,k2,v2,...", may be null or empty
};

// Element tree (type 7).
struct ElementInfo {
    unsigned char isXML;  // non-zero: XML text, zero: the protobuf form
};

// One TrueType face of a font collection.
struct TTFaceInfo {
    int fontResourceId;
    int param;
    float size;
    float faceValue;
    LString* name;
};

// Font collection (type 8).
struct TTFontInfo {
    unsigned char shadowKind;  // 2: shadowed
    signed char shadowX;
    signed char shadowY;
    float compositeValue;
    int reserved;
    float shadowIntensity;
    LString* systemFontName;  // may be null
    int systemFontSize;
    const TTFaceInfo* facesBegin;
    const TTFaceInfo* facesEnd;
};
