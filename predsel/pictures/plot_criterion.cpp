#include "predsel/pictures/plot_criterion.h"

#include <algorithm>
#include <cmath>

#include "predsel/pictures/plot_looks.h"

namespace predsel {

namespace {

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
  for (const CriterionLine& line : p.lines) {
    take(line.points);
    for (std::size_t k = 0; k < line.errors.size() && k < line.points.size(); ++k)
      take({{line.points[k].size, line.points[k].value - line.errors[k]},
            {line.points[k].size, line.points[k].value + line.errors[k]}});
  }
  if (largest == 0) return {0.5, 1.5, 0, 1};
  const double margin = high > low ? (high - low) / 20 : std::max(std::fabs(high) / 20, 0.01);
  return {smallest - 0.5, largest + 0.5, low - margin, high + margin};
}

// A whole number of sizes between ticks, about ten ticks at most.
// A whole number of sizes between ticks: about ten ticks at most, fewer
// where the panel is narrow, each number having three and a half letters
// of room.
double sizeStep(const Window& w, double panelPixels, double letter) {
  const double ticks = std::clamp(std::floor(panelPixels / (3.5 * letter)), 2.0, 10.0);
  return std::max(1.0, std::ceil((w.xMax - w.xMin - 1) / ticks));
}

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

// A bar from value - error to value + error at each point, with a cap at
// each end a tenth of a size wide.
void drawErrorBars(Canvas& canvas, const CriterionLine& line, const Look& look) {
  for (std::size_t k = 0; k < line.errors.size() && k < line.points.size(); ++k) {
    const double x = line.points[k].size, low = line.points[k].value - line.errors[k],
                 high = line.points[k].value + line.errors[k];
    canvas.line({x, x}, {low, high}, look.ink, Stroke::solid, 1);
    for (const double y : {low, high}) canvas.line({x - 0.05, x + 0.05}, {y, y}, look.ink, Stroke::solid, 1);
  }
}

struct LegendEntry {
  std::string name;
  Look look;
  bool joined, marked;
  bool missed = false;  // the ringed marker of a point that is not the exact best
};

std::vector<LegendEntry> legendOf(const SearchPicture& p) {
  std::vector<LegendEntry> entries;
  if (!p.best.empty()) entries.push_back({p.bestName, bestLook, true, true});
  if (!p.others.empty()) entries.push_back({p.othersName, othersLook, false, true});
  for (std::size_t k = 0; k < p.lines.size(); ++k)
    if (!p.lines[k].points.empty()) entries.push_back({p.lines[k].name, lineLook(k), true, p.lines[k].marked});
  if (!p.missed.empty()) entries.push_back({p.missedName, bestLook, false, false, true});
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
  // A name too long for its column (on a small page, or a group's long
  // label) is written smaller, down to 0.8 of the size, and what still does
  // not fit is shortened to it.
  // A sample of each line a twelfth of the legend long, or three letters
  // on a small page, so that a dashed line shows its dashes beside its
  // marker.
  const double legendPixels = (region.right - region.left) * canvas.width();
  const double sample = std::max(0.08, 3 * canvas.letterPixels(textScale) / legendPixels);
  const double pixels = legendPixels * ((columns == 2 ? 0.5 : 1.0) - sample - 0.03);
  double widest = 0;
  for (const LegendEntry& e : entries) widest = std::max(widest, fittingWidth(e.name));
  const double scale = textScale * std::clamp(pixels / (canvas.letterPixels(textScale) * widest), 0.8, 1.0);
  const double room = pixels / canvas.letterPixels(scale);
  canvas.textSize(scale);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const LegendEntry& e = entries[k];
    const double x = columns == 2 && k % 2 == 1 ? 0.5 : 0.0;
    const double y = rows - static_cast<double>(k / columns) - 0.5;
    if (e.joined) canvas.line({x + 0.01, x + 0.01 + sample}, {y, y}, e.look.ink, e.look.stroke);
    if (e.marked) canvas.mark(x + 0.01 + sample / 2, y, e.look.marker, e.look.ink);
    if (e.missed) drawMissedMark(canvas, x + 0.01 + sample / 2, y);
    canvas.text(x + 0.03 + sample, y, 0, shortenedToFit(e.name, room));
  }
  canvas.textSize(textScale);
}

}  // namespace

void drawCriterionPanel(Canvas& canvas, const SearchPicture& picture, const Region& area) {
  const Window window = windowOf(picture);
  const std::vector<LegendEntry> entries = legendOf(picture);
  // In pixels: the legend's rows, the numbers and words of each axis, the
  // title.
  const double letter = canvas.letterPixels(textScale);
  const double legendPixels = 1.8 * letter * static_cast<double>(legendRows(entries));
  // Five and a half letters for the numbers and the words of the criterion,
  // or what wider numbers ("0.2257", "8e-13") need.
  const double belowPixels = legendPixels + 4.5 * letter,
               leftPixels = std::max(5.5, canvas.leftAxisRoom(window)) * letter, titlePixels = 1.6 * letter;
  const double w = canvas.width(), h = canvas.height();
  const Region region{area.left + leftPixels / w, area.right, area.bottom + belowPixels / h,
                      area.top - titlePixels / h};
  canvas.panel(region, window);
  const double panelPixels = (region.right - region.left) * w;
  canvas.axes(sizeStep(window, panelPixels, letter), 0);
  canvas.edgeText("b", 3.0, 0.5, 0.5, "Subset size (variables)");
  canvas.leftAxisWords(picture.criterion);
  // The title as large as the other texts, or as the panel's width allows.
  const std::string title = "The criterion by subset size";
  canvas.textSize(std::min(textScale, panelPixels / (canvas.letterPixels(1) * fittingWidth(title))));
  canvas.edgeText("t", 0.8, 0.5, 0.5, title);
  canvas.textSize(textScale);
  // The points first, the lines over them: a best line stays whole where
  // another subset ties it.
  drawSeries(canvas, picture.others, othersLook, false, true);
  // A ring around each point that is not the exact best, under the other
  // lines so that the exact best's marker beside it stays whole.
  for (const SizedValue& v : picture.missed) drawMissRing(canvas, v.size, v.value);
  for (std::size_t k = 0; k < picture.lines.size(); ++k) {
    drawErrorBars(canvas, picture.lines[k], lineLook(k));
    drawSeries(canvas, picture.lines[k].points, lineLook(k), true, picture.lines[k].marked);
  }
  drawSeries(canvas, picture.best, bestLook, true, true);
  if (picture.best.empty() && picture.others.empty())
    canvas.text((window.xMin + window.xMax) / 2, (window.yMin + window.yMax) / 2, 0.5, "no subset listed by size");
  drawLegend(canvas, entries,
             {area.left + leftPixels / w / 2, area.right, area.bottom, area.bottom + legendPixels / h});
}

}  // namespace predsel
