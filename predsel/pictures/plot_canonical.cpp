#include "predsel/pictures/plot_canonical.h"

#include <algorithm>
#include <cmath>

#include "predsel/command_error.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

constexpr int binCount = 40;

// Group k's marker and ink: the four markers in turn, and with each round
// of them the inks moved by one, so that sixteen groups look apart.
struct Look {
  Marker marker;
  Ink ink;
};

Look lookOf(std::size_t k) {
  constexpr Marker markers[] = {Marker::circle, Marker::square, Marker::triangle, Marker::diamond};
  constexpr Ink inks[] = {Ink::darkBlue, Ink::orange, Ink::black, Ink::grey};
  return {markers[k % 4], inks[(k + k / 4) % 4]};
}

struct Range {
  double low = INFINITY, high = -INFINITY;
  void take(double v) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  // A twentieth of the range on each side, or a unit around a single value.
  Range padded() const {
    if (!(high > low)) return {low - 1, high + 1};
    const double margin = (high - low) / 20;
    return {low - margin, high + margin};
  }
  double width() const { return high - low; }
};

void drawLegend(Canvas& canvas, const CanonicalPicture& p, const Region& region) {
  const double letter = canvas.letterPixels(textScale);
  const double rowPixels = 1.8 * letter;
  const int rows = static_cast<int>(p.groups.size()) + 1;
  const double heightPixels = rowPixels * rows;
  const double top = region.top, bottom = std::max(region.bottom, top - heightPixels / canvas.height());
  canvas.panel({region.left, region.right, bottom, top}, {0, 1, 0, static_cast<double>(rows)});
  // A name too long for the legend (on a small page, or a long label) is
  // written smaller, down to 0.8 of the size, and then shortened to fit.
  const double pixels = (region.right - region.left) * canvas.width() * 0.8;
  std::vector<std::string> names;
  double widest = 0;
  for (const CanonicalGroup& g : p.groups) {
    names.push_back(g.label + " (" + std::to_string(g.x.size()) + ")");
    widest = std::max(widest, fittingWidth(names.back()));
  }
  const double scale = textScale * std::clamp(pixels / (letter * widest), 0.8, 1.0);
  const double room = pixels / canvas.letterPixels(scale);
  canvas.textSize(scale);
  for (std::size_t k = 0; k < p.groups.size(); ++k) {
    const double y = rows - static_cast<double>(k) - 0.5;
    const Look look = lookOf(k);
    canvas.mark(0.06, y, look.marker, look.ink);
    canvas.text(0.15, y, 0, shortenedToFit(names[k], room));
  }
  canvas.mark(0.06, 0.5, Marker::circle, Ink::black, 16);
  canvas.mark(0.06, 0.5, Marker::circle, Ink::lightGrey, 11);
  canvas.mark(0.06, 0.5, Marker::circle, Ink::grey, 7);
  canvas.text(0.15, 0.5, 0, "group means");
  canvas.textSize(textScale);
}

// The group's marker inside a light ring inside a black one, so that it
// stands out among its own group's records whatever its ink.
void drawMean(Canvas& canvas, double x, double y, const Look& look) {
  canvas.mark(x, y, look.marker, Ink::black, 21);
  canvas.mark(x, y, look.marker, Ink::lightGrey, 15);
  canvas.mark(x, y, look.marker, look.ink, 10);
}

// The two axes on one scale (a unit of function 1 as long as one of
// function 2), since each score has pooled within-group variance 1.
Window equalScale(const CanonicalPicture& p, const Region& region, int width, int height) {
  Range x, y;
  for (const CanonicalGroup& g : p.groups) {
    for (double v : g.x) x.take(v);
    for (double v : g.y) y.take(v);
  }
  x = x.padded();
  y = y.padded();
  const double pixelsX = (region.right - region.left) * width, pixelsY = (region.top - region.bottom) * height;
  const double perPixel = std::max(x.width() / pixelsX, y.width() / pixelsY);
  const double midX = (x.low + x.high) / 2, midY = (y.low + y.high) / 2;
  return {midX - perPixel * pixelsX / 2, midX + perPixel * pixelsX / 2, midY - perPixel * pixelsY / 2,
          midY + perPixel * pixelsY / 2};
}

// The left edge of a panel: 9 % of the page, or the room its axis's
// numbers and words need when they are wide.
double leftEdge(const Canvas& canvas, const Window& window) {
  return std::max(0.09, canvas.leftAxisRoom(window) * canvas.letterPixels(textScale) / canvas.width());
}

void drawScatter(Canvas& canvas, const CanonicalPicture& p, double top) {
  Region plot{0.09, 0.74, 0.1, top};
  // The scale follows the panel's shape, and the numbers the scale: the
  // room of the wider numbers of the two placings is kept.
  const double left = leftEdge(canvas, equalScale(p, plot, canvas.width(), canvas.height()));
  if (left > plot.left) {
    plot.left = left;
    plot.left = std::max(left, leftEdge(canvas, equalScale(p, plot, canvas.width(), canvas.height())));
  }
  canvas.panel(plot, equalScale(p, plot, canvas.width(), canvas.height()));
  // The groups' records in turn, one of each at a time, so that where
  // they overlap no group hides the others.
  std::size_t largest = 0;
  for (const CanonicalGroup& g : p.groups) largest = std::max(largest, g.x.size());
  for (std::size_t i = 0; i < largest; ++i)
    for (std::size_t k = 0; k < p.groups.size(); ++k) {
      const CanonicalGroup& g = p.groups[k];
      if (i < g.x.size()) canvas.mark(g.x[i], g.y[i], lookOf(k).marker, lookOf(k).ink, 7);
    }
  for (std::size_t k = 0; k < p.groups.size(); ++k) drawMean(canvas, p.groups[k].meanX, p.groups[k].meanY, lookOf(k));
  canvas.axes(0, 0);
  canvas.edgeText("b", 3.2, 0.5, 0.5, p.xName);
  canvas.leftAxisWords(p.yName);
  drawLegend(canvas, p, {0.77, 0.99, 0.1, top});
}

// Each group's histogram on the scale of all the scores.
void drawHistograms(Canvas& canvas, const CanonicalPicture& p, double top) {
  Range all;
  for (const CanonicalGroup& g : p.groups)
    for (double v : g.x) all.take(v);
  const Range x = all.padded();
  const double width = x.width() / binCount;
  std::vector<std::vector<int>> counts;
  int highest = 1;
  for (const CanonicalGroup& g : p.groups) {
    counts.emplace_back(binCount, 0);
    for (double v : g.x) {
      const int k = std::clamp(static_cast<int>((v - x.low) / width), 0, binCount - 1);
      highest = std::max(highest, ++counts.back()[static_cast<std::size_t>(k)]);
    }
  }
  const double bottom = 0.1, gap = 0.05;
  const double step = (top - bottom) / static_cast<double>(p.groups.size());
  const Window window{x.low, x.high, 0, highest * 1.1};
  const double left = leftEdge(canvas, window);
  for (std::size_t k = 0; k < p.groups.size(); ++k) {
    const CanonicalGroup& g = p.groups[k];
    const double panelTop = top - step * static_cast<double>(k);
    canvas.panel({left, 0.96, panelTop - step + gap, panelTop}, window);
    const Look look = lookOf(k);
    for (int b = 0; b < binCount; ++b)
      if (counts[k][static_cast<std::size_t>(b)] > 0)
        canvas.box(x.low + b * width, 0, x.low + (b + 1) * width, counts[k][static_cast<std::size_t>(b)], look.ink);
    canvas.line({g.meanX, g.meanX}, {0, highest * 1.1}, Ink::black, Stroke::dashed, 2);
    canvas.axes(0, 0, k + 1 == p.groups.size(), true);
    canvas.edgeText("t", 1.0, 0, 0,
                    g.label + ": " + counted(g.x.size(), "record") + ", mean score " + significantShort(g.meanX, 4));
    canvas.leftAxisWords("Records");
  }
  canvas.edgeText("b", 3.2, 0.5, 0.5, p.xName);
}

}  // namespace

std::string renderCanonicalPicture(const CanonicalPicture& picture, PictureFormat format,
                                   const PictureOptions& options) {
  Canvas canvas(format, canonicalPage, options);
  const double pageHeight = canvas.height();
  const double title = drawPageTitle(canvas, titleLines(picture.title, options));
  canvas.textSize(textScale);
  const double top = 1 - (title + 2.2 * canvas.letterPixels(textScale)) / pageHeight;
  if (picture.axes >= 2)
    drawScatter(canvas, picture, top);
  else if (picture.axes == 1)
    drawHistograms(canvas, picture, top);
  else
    canvas.pageLine(pageHeight / 2.0, "No canonical function: the group means do not differ beyond rounding",
                    textScale);
  return canvas.finish();
}

}  // namespace predsel
