#pragma once
// The paragraph both text benchmarks draw, and where its copies go.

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

}  // namespace bench_paragraph
