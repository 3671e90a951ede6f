#pragma once
// The paragraph both text benchmarks draw, where its copies go, and their
// common command line and report.

#include <cstdio>
#include <cstdlib>

namespace bench_paragraph {

// 500 characters of plain text.
inline constexpr const char* kText =
    "Bubbles rise along swaying lanes while the player pops them one by one, and whatever each bubble "
    "carried falls into the bubbles below. Sweets, coins and little stars tumble down the glass, bounce "
    "off the walls and settle where they land. Pop three of a kind in a row to fill the fever bar; "
    "when it glows, every pop counts twice and the music speeds up. Miss too many and the bubbles reach "
    "the top of the box. A quick finger and a calm eye keep the lanes clear until the next box opens. "
    "Have fun, now.";
inline constexpr int kWrapWidth = 600;
inline constexpr int kCopies = 8;
inline constexpr int copyX(int i) { return 10 + (i % 2) * 10; }
inline constexpr int copyY(int i) { return 10 + i * 115; }

//   program font.ttf [pixel size (16)] [seconds (5)]
struct Args {
    const char* font;
    int size;
    double seconds;
};
// False, after printing the usage, when the arguments do not fit.
inline bool parseArgs(int argc, char** argv, Args& args) {
    args.font = argc > 1 ? argv[1] : nullptr;
    args.size = argc > 2 ? std::atoi(argv[2]) : 16;
    args.seconds = argc > 3 ? std::atof(argv[3]) : 5.0;
    if (!args.font || args.size <= 0 || !(args.seconds > 0)) {
        std::fprintf(stderr, "usage: %s font.ttf [pixel size] [seconds]\n", argv[0]);
        return false;
    }
    return true;
}
inline void report(double framesPerSecond) {
    std::printf("paragraph x %d: %.2f frames per second\n", kCopies, framesPerSecond);
}

}  // namespace bench_paragraph
