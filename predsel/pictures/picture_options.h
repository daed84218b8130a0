// What a command line asks of its pictures besides what they show: a title
// of its own, the size of the page in inches, and the resolution of a PNG.
// Each picture has a size of its own (plot_search, plot_scores,
// plot_canonical) that holds when none is given.
#pragma once

#include <string>

namespace predsel {

// Inches across and up.
struct PageSize {
  double width = 0, height = 0;
};

struct PictureOptions {
  std::string title;  // the main title; empty: the picture's own (the data line)
  PageSize size;      // 0 by 0: the picture's own size
  int dpi = 0;        // a PNG's pixels per inch; 0: usualDpi
};

// A page is laid out in hundredths of an inch, and a PNG at this
// resolution has a pixel for each of them: every picture's own size gives
// the PNG it had before a size could be asked.
constexpr int usualDpi = 100;

// The limits of --size and --dpi, and the most pixels a PNG may have on a
// side (an image of 10000 by 10000 pixels takes 400 MB while it is drawn).
// A page's longer side is at most longestRatio times its shorter one: two
// panels side by side, or a legend beside a plot, need some room both ways.
constexpr double smallestSide = 3, largestSide = 50, longestRatio = 4;
constexpr int smallestDpi = 50, largestDpi = 1200;
constexpr long largestPngSide = 10000;

}  // namespace predsel
