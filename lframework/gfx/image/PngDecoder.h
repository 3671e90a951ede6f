#pragma once
// The program's own PNG decoder. It accepts the PNG subset the game's
// pictures use (truecolour, indexed, greyscale with alpha; 8-bit samples, or
// 1/2/4-bit palette indices; no interlacing) and produces 32-bit texels in
// the byte order blue, green, red, alpha. The compressed image data is
// inflated with zlib.
//
// The input is untrusted: every chunk is checked against the given length,
// the picture size is bounded before anything is allocated, and the
// caller's bytes are never written. Refusals print one short diagnostic
// line (or, for a wrong picture type, a block of lines) on standard output
// and return null.

#include <cstddef>
#include <cstdint>
#include <memory>

struct z_stream_s;

// A decoded picture: width x height texels, rows top first, no padding,
// each texel B, G, R, A.
struct PngImage {
    std::unique_ptr<unsigned char[]> texels;
    int width = 0;
    int height = 0;
};

class PngDecoder {
public:
    // Why the last DecodeImage call failed (None after a success).
    enum class Error {
        None,
        BadSignature,      // "PNG signature is not valid"
        MissingChunks,     // "Missing required chunks"
        WrongType,         // "Wrong png type:" and the five field lines
        UnsupportedFilter, // "Unsupported filter"
        Truncated,         // a chunk or the image data ends early
        Corrupt,           // a malformed header, palette or zlib stream
        TooLarge,          // the picture exceeds the size limits
        OutOfMemory,
    };

    // Largest accepted width or height, and the largest accepted output.
    static constexpr uint32_t kMaxDimension = 16384;
    static constexpr uint64_t kMaxOutputBytes = uint64_t(256) << 20;

    PngDecoder();
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Decodes the PNG held in data[0..length). Returns null on failure
    // (see lastError()).
    std::unique_ptr<PngImage> DecodeImage(const unsigned char* data, size_t length);

    Error lastError() const { return error_; }

private:
    std::unique_ptr<PngImage> fail(Error e, const char* message);

    // Ends and frees a set-up zlib stream.
    struct InflaterDeleter {
        void operator()(z_stream_s* zs) const;
    };
    // Null when zlib could not be set up.
    std::unique_ptr<z_stream_s, InflaterDeleter> inflater_;
    Error error_ = Error::None;
};
