// Waveform and spectrogram pictures.

#include "Plot.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

#include "AudioFile.h"

namespace sndc {

namespace {

constexpr int WIDTH = 1200;
constexpr int WAVE_HEIGHT = 200;
constexpr int SPEC_HEIGHT = 300;
constexpr double PI = 3.14159265358979323846;

// In-place iterative radix-2 forward FFT. The size must be a power of two, which every fftSize
// below is. The first loop puts the input in bit-reversed order, keeping j as the bit reverse of i
// and swapping each pair once; the second runs butterfly stages of doubling length.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wn *= w;
            }
        }
    }
}

struct Rgb {
    uint8_t r, g, b;
};

// Dark blue through magenta and orange to pale yellow.
Rgb heat(double v) {
    v = std::clamp(v, 0.0, 1.0);
    const double r = std::clamp(1.6 * v - 0.1, 0.0, 1.0);
    const double g = std::clamp(2.0 * v - 0.9, 0.0, 1.0);
    const double b = std::clamp(v < 0.4 ? 0.25 + v : 1.3 - 1.5 * v, 0.0, 1.0);
    return {uint8_t(r * 255), uint8_t(g * 255), uint8_t(b * 255)};
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// A PNG chunk is the data length, then type and data, then a CRC-32 over type and data only, which
// is why those two are gathered in body first.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

}  // namespace

bool plotPng(const Signal& s, const std::string& path, std::string& error) {
    const int height = WAVE_HEIGHT + SPEC_HEIGHT;
    std::vector<Rgb> img(size_t(WIDTH) * height, Rgb{16, 16, 24});
    const size_t n = s.frames();
    if (n == 0) return error = "empty sound", false;
    Signal mono = s;
    toMono(mono);
    const std::vector<float>& x = mono.channels[0];

    // Waveform: min/max per column, RMS envelope, -1 dBFS lines.
    const int mid = WAVE_HEIGHT / 2;
    // Maps amplitude to a row of the waveform strip with a 4-pixel margin: with mid = 100, +1
    // lands on row 4 and -1 on row 196; louder values clamp to the strip.
    auto yOf = [&](double v) { return std::clamp(int(mid - v * (mid - 4)), 0, WAVE_HEIGHT - 1); };
    for (int col = 0; col < WIDTH; ++col) {
        // Column col covers frames [a, b). b is at least a + 1, so with fewer frames than columns,
        // neighbouring columns repeat a frame instead of reading none.
        const size_t a = n * size_t(col) / WIDTH, b = std::max(a + 1, n * size_t(col + 1) / WIDTH);
        float lo = 0, hi = 0;
        double sq = 0;
        for (size_t i = a; i < b && i < n; ++i) {
            lo = std::min(lo, x[i]);
            hi = std::max(hi, x[i]);
            sq += double(x[i]) * x[i];
        }
        for (int y = yOf(hi); y <= yOf(lo); ++y) img[size_t(y) * WIDTH + size_t(col)] = {90, 200, 255};
        const double r = std::sqrt(sq / double(b - a));
        for (int y = yOf(r); y <= yOf(-r); ++y) img[size_t(y) * WIDTH + size_t(col)] = {30, 120, 200};
        // Red lines at ±1 dBFS, the mastering peak ceiling.
        img[size_t(yOf(fromDb(-1))) * WIDTH + size_t(col)] = {200, 60, 60};
        img[size_t(yOf(-fromDb(-1))) * WIDTH + size_t(col)] = {200, 60, 60};
        img[size_t(mid) * WIDTH + size_t(col)] = {80, 80, 80};
    }
    // Spectrogram: a shorter window for short sounds, so their time detail
    // shows.
    const int fftSize = n < size_t(s.rate) / 2 ? 512 : n < size_t(s.rate) * 3 ? 1024 : 2048;
    std::vector<double> window(static_cast<size_t>(fftSize));
    for (int i = 0; i < fftSize; ++i) window[size_t(i)] = 0.5 - 0.5 * std::cos(2 * PI * i / (fftSize - 1));
    const double lowHz = 40, highHz = 16000;
    for (int col = 0; col < WIDTH; ++col) {
        // The window is centred on the column's first frame. Samples before the start or past the
        // end count as zero.
        const long centre = long(n * size_t(col) / WIDTH);
        std::vector<std::complex<double>> a(static_cast<size_t>(fftSize));
        for (int i = 0; i < fftSize; ++i) {
            const long k = centre - fftSize / 2 + i;
            a[size_t(i)] = (k >= 0 && size_t(k) < n) ? x[size_t(k)] * window[size_t(i)] : 0.0;
        }
        fft(a);
        for (int row = 0; row < SPEC_HEIGHT; ++row) {
            // Row edges are spaced logarithmically over a 400:1 range, so row 150 of 300 starts at
            // 40 * 20 = 800 Hz.
            const double f0 = lowHz * std::pow(highHz / lowHz, double(row) / SPEC_HEIGHT);
            const double f1 = lowHz * std::pow(highHz / lowHz, double(row + 1) / SPEC_HEIGHT);
            // b1 is at least b0, so the narrow low rows still read one bin. Each row shows the
            // loudest bin it spans below Nyquist.
            int b0 = int(f0 * fftSize / s.rate), b1 = std::max(b0, int(f1 * fftSize / s.rate));
            double p = 0;
            for (int bin = b0; bin <= b1 && bin < fftSize / 2; ++bin) p = std::max(p, std::norm(a[size_t(bin)]));
            // A full-scale sine through a Hann window peaks near fftSize/4 in magnitude, so
            // dividing the power by fftSize²/16 puts it near 0 dB. The 1e-12 keeps silence finite
            // at -120 dB.
            const double db = 10 * std::log10(p / (double(fftSize) * fftSize / 16.0) + 1e-12);
            // -80 to 0 dB maps to 0 to 1 of the colour scale. Row 0, the lowest frequency, is
            // drawn at the bottom.
            img[size_t(height - 1 - row) * WIDTH + size_t(col)] = heat((db + 80) / 80);
        }
    }
    // Octave lines at 100 Hz, 1 kHz, 10 kHz.
    for (double hz : {100.0, 1000.0, 10000.0}) {
        // The inverse of the row mapping: 1 kHz gives int(300 · ln 25 / ln 400) = 161, drawn
        // dotted on every fourth column.
        const int row = int(SPEC_HEIGHT * std::log(hz / lowHz) / std::log(highHz / lowHz));
        for (int col = 0; col < WIDTH; col += 4) img[size_t(height - 1 - row) * WIDTH + size_t(col)] = {255, 255, 255};
    }

    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (WIDTH * 3 + 1));
    for (int y = 0; y < height; ++y) {
        // Each scanline starts with PNG filter type 0 (none), so rows are stored as raw RGB bytes.
        raw.push_back(0);
        for (int c = 0; c < WIDTH; ++c) {
            const Rgb& p = img[size_t(y) * WIDTH + size_t(c)];
            raw.push_back(p.r);
            raw.push_back(p.g);
            raw.push_back(p.b);
        }
    }
    // compressBound gives the worst case. compress2 writes the zlib stream that IDAT data must be,
    // and z is then cut to the length written.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6) != Z_OK) return error = "compression failed", false;
    z.resize(zlen);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put32(ihdr, WIDTH);
    put32(ihdr, uint32_t(height));
    // Bit depth 8, colour type 2 (RGB), then compression, filter and interlace methods 0.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return writeFileAtomically(path, png, error);
}

}  // namespace sndc
