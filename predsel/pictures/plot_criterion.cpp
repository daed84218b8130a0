#include "predsel/pictures/plot_criterion.h"

#include <algorithm>
#include <cmath>

namespace predsel {

namespace {

// How each series looks: the best line black and solid with circles, the
// other subsets grey triangles, the further lines dark blue dashed and
// orange dotted, with squares and diamonds where they are marked.
struct Look {
  Ink ink;
  Stroke stroke;
  Marker marker;
};
constexpr Look bestLook{Ink::black, Stroke::solid, Marker::circle};
constexpr Look othersLook{Ink::grey, Stroke::solid, Marker::triangle};
constexpr Look lineLooks[] = {{Ink::darkBlue, Stroke::dashed, Marker::square},
                              {Ink::orange, Stroke::dotted, Marker::diamond}};

const Look& lineLook(std::size_t k) { return lineLooks[std::min(k, std::size(lineLooks) - 1)]; }

// The sizes and values shown, with a margin of a twentieth of the range
// (or a small one around a single value).
Window windowOf(const SearchPicture& p) {
  int smallest = 1 << 30, largest = 0;
  double low = INFINITY, high = -INFINITY;
  const auto take = [&](const std::vector<SizedValue>& points) {
    for (const SizedValue& v : points) {
      smallest = std::min(smallest, v.size);
      largest = std::max(largest, v.size);
      low = std::min(low, v.value);
      high = std::max(high, v.value);
    }
  };
  take(p.best);
  take(p.others);
  for (const CriterionLine& line : p.lines) take(line.points);
  if (largest == 0) return {0.5, 1.5, 0, 1};
  const double margin = high > low ? (high - low) / 20 : std::max(std::fabs(high) / 20, 0.01);
  return {smallest - 0.5, largest + 0.5, low - margin, high + margin};
}

// A whole number of sizes between ticks, about ten ticks at most.
double sizeStep(const Window& w) { return std::max(1.0, std::ceil((w.xMax - w.xMin - 1) / 10)); }

void drawSeries(Canvas& canvas, const std::vector<SizedValue>& points, const Look& look, bool joined, bool marked) {
  if (joined) {
    std::vector<double> x, y;
    for (const SizedValue& v : points) {
      x.push_back(v.size);
      y.push_back(v.value);
    }
    canvas.line(x, y, look.ink, look.stroke);
  }
  if (marked)
    for (const SizedValue& v : points) canvas.mark(v.size, v.value, look.marker, look.ink);
}

struct LegendEntry {
  std::string name;
  Look look;
  bool joined, marked;
};

std::vector<LegendEntry> legendOf(const SearchPicture& p) {
  std::vector<LegendEntry> entries;
  if (!p.best.empty()) entries.push_back({p.bestName, bestLook, true, true});
  if (!p.others.empty()) entries.push_back({p.othersName, othersLook, false, true});
  for (std::size_t k = 0; k < p.lines.size(); ++k)
    if (!p.lines[k].points.empty()) entries.push_back({p.lines[k].name, lineLook(k), true, p.lines[k].marked});
  return entries;
}

// Two entries to a row when their names are short, one otherwise.
std::size_t legendColumns(const std::vector<LegendEntry>& entries) {
  for (const LegendEntry& e : entries)
    if (e.name.size() > 22) return 1;
  return 2;
}

std::size_t legendRows(const std::vector<LegendEntry>& entries) {
  const std::size_t columns = legendColumns(entries);
  return (entries.size() + columns - 1) / columns;
}

// Each entry a sample of its line and marker, and the name.
void drawLegend(Canvas& canvas, const std::vector<LegendEntry>& entries, const Region& region) {
  const std::size_t columns = legendColumns(entries);
  const int rows = static_cast<int>(legendRows(entries));
  if (rows == 0) return;
  canvas.panel(region, {0, 1, 0, static_cast<double>(rows)});
  // A name too long for its column (a group's label) is shortened to it.
  const double room = (region.right - region.left) * canvas.width() * ((columns == 2 ? 0.5 : 1.0) - 0.11) /
                      canvas.letterPixels(textScale);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LegendEntry& e = entries[k];
    const double x = columns == 2 && k % 2 == 1 ? 0.5 : 0.0;
    const double y = rows - static_cast<double>(k / columns) - 0.5;
    if (e.joined) canvas.line({x + 0.01, x + 0.09}, {y, y}, e.look.ink, e.look.stroke);
    if (e.marked) canvas.mark(x + 0.05, y, e.look.marker, e.look.ink);
    canvas.text(x + 0.11, y, 0, shortenedToFit(e.name, room));
  }
}

}  // namespace

void drawCriterionPanel(Canvas& canvas, const SearchPicture& picture, const Region& area) {
  const Window window = windowOf(picture);
  const std::vector<LegendEntry> entries = legendOf(picture);
  // In pixels: the legend's rows, the numbers and words of each axis, the
  // title.
  const double letter = canvas.letterPixels(textScale);
  const double legendPixels = 1.8 * letter * static_cast<double>(legendRows(entries));
  // Numbers such as "8e-13" take a letter more than "0.8".
  const double wider = needsOwnNumbers(window.yMin, window.yMax) ? 1.2 : 0;
  const double belowPixels = legendPixels + 4.5 * letter, leftPixels = (5.5 + wider) * letter,
               titlePixels = 1.6 * letter;
  const double w = canvas.width(), h = canvas.height();
  const Region region{area.left + leftPixels / w, area.right, area.bottom + belowPixels / h,
                      area.top - titlePixels / h};
  canvas.panel(region, window);
  canvas.axes(sizeStep(window), 0);
  canvas.edgeText("b", 3.0, 0.5, 0.5, "Subset size (variables)");
  canvas.edgeText("l", 4.2 + wider, 0.5, 0.5, picture.criterion);
  canvas.edgeText("t", 0.8, 0.5, 0.5, "The criterion by subset size");
  // The points first, the lines over them: a best line stays whole where
  // another subset ties it.
  drawSeries(canvas, picture.others, othersLook, false, true);
  for (std::size_t k = 0; k < picture.lines.size(); ++k)
    drawSeries(canvas, picture.lines[k].points, lineLook(k), true, picture.lines[k].marked);
  drawSeries(canvas, picture.best, bestLook, true, true);
  if (picture.best.empty() && picture.others.empty())
    canvas.text((window.xMin + window.xMax) / 2, (window.yMin + window.yMax) / 2, 0.5, "no subset listed by size");
  drawLegend(canvas, entries,
             {area.left + leftPixels / w / 2, area.right, area.bottom, area.bottom + legendPixels / h});
}

}  // namespace predsel
