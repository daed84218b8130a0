#include "predsel/pictures/plot_scores.h"

#include <algorithm>
#include <cmath>

#include "predsel/output/text_table.h"

namespace predsel {

namespace {

constexpr int binCount = 40;

struct Bins {
  double low = 0, width = 1;
  std::vector<int> counts[2];
  int highest = 1;
};

// Bins of equal width over every score and the cut-off.
Bins binsOf(const ScoresPicture& p) {
  Bins bins;
  double low = p.cut, high = p.cut;
  for (const auto& group : p.scores)
    for (double s : group) {
      low = std::min(low, s);
      high = std::max(high, s);
    }
  if (!(high > low)) high = low + 1;
  const double margin = (high - low) / 40;
  bins.low = low - margin;
  bins.width = (high - low + 2 * margin) / binCount;
  for (int g = 0; g < 2; ++g) {
    bins.counts[g].assign(binCount, 0);
    for (double s : p.scores[g]) {
      const int k = std::clamp(static_cast<int>((s - bins.low) / bins.width), 0, binCount - 1);
      bins.highest = std::max(bins.highest, ++bins.counts[g][static_cast<std::size_t>(k)]);
    }
  }
  return bins;
}

std::string groupLine(const ScoresPicture& p, int g) {
  const std::size_t n = p.scores[g].size();
  return p.labels[g] + ": " + std::to_string(n) + " subjects, " + std::to_string(p.hits[g]) + " assigned to " +
         p.labels[g] + " (" + fixedPoint(n ? 100.0 * p.hits[g] / static_cast<double>(n) : 0.0, 1) + " %)";
}

// A step of 1, 2 or 5 times a power of ten that puts about eight ticks
// along `range`.
double tickStep(double range) {
  const double rough = range / 8, power = std::pow(10, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0})
    if (m * power >= rough) return m * power;
  return 10 * power;
}

// Room above the highest bar for the words at the cut-off: one line of
// them, or two when the cut-off lies so near an edge that both go on one
// side of it.
constexpr double oneLine = 1.25, twoLines = 1.45;

void drawGroup(Canvas& canvas, const ScoresPicture& p, const Bins& bins, int g, const Region& region, double headroom) {
  const double right = bins.low + bins.width * binCount, top = bins.highest * headroom;
  canvas.panel(region, {bins.low, right, 0, top});
  const Ink ink = g == 0 ? Ink::darkBlue : Ink::orange;
  for (int k = 0; k < binCount; ++k)
    if (bins.counts[g][static_cast<std::size_t>(k)] > 0)
      canvas.box(bins.low + k * bins.width, 0, bins.low + (k + 1) * bins.width,
                 bins.counts[g][static_cast<std::size_t>(k)], ink);
  canvas.line({p.cut, p.cut}, {0, top}, Ink::black, Stroke::dashed, 2);
  canvas.axes(tickStep(right - bins.low), 0, g == 1, true);
  canvas.edgeText("t", 1.0, 0, 0, groupLine(p, g));
  canvas.leftAxisWords("Subjects");
}

// The words on each side of the cut-off: which way each assignment lies.
// A text that would leave the panel goes to the other side of the line,
// one line lower, with its sign turned so that it still points its way.
struct SideTexts {
  std::string left, right;
  bool leftMoved = false, rightMoved = false;
};

SideTexts sideTextsOf(const ScoresPicture& p, const Bins& bins, double worldPerLetter) {
  const double right = bins.low + bins.width * binCount;
  const std::string below = "assigned to " + p.labels[1], above = "assigned to " + p.labels[0];
  SideTexts t{below + " <  ", "  > " + above};
  t.leftMoved = p.cut - fittingWidth(t.left) * worldPerLetter < bins.low;
  t.rightMoved = p.cut + fittingWidth(t.right) * worldPerLetter > right;
  if (t.leftMoved) t.left = "  < " + below;
  if (t.rightMoved) t.right = above + " >  ";
  return t;
}

}  // namespace

std::string renderScoresPicture(const ScoresPicture& picture, PictureFormat format, const PictureOptions& options) {
  Canvas canvas(format, scoresPage, options);
  const double pageWidth = canvas.width(), pageHeight = canvas.height();
  const double title = drawPageTitle(canvas, titleLines(picture.title, options));
  canvas.textSize(textScale);
  const Bins bins = binsOf(picture);
  const double letter = canvas.letterPixels(textScale);
  const double top = 1 - (title + 2.2 * letter) / pageHeight;
  const double middle = (top + 0.12) / 2;
  const double right = bins.low + bins.width * binCount;
  // A tenth of the page to the left, or the room the counts and their word
  // need when the group is large.
  const double widest = canvas.leftAxisRoom({bins.low, right, 0, bins.highest * twoLines});
  const double left = std::max(0.1, widest * letter / pageWidth);
  const Region upper{left, 0.96, middle + 0.04, top}, lower{left, 0.96, 0.12, middle - 0.03};
  const double worldPerLetter = letter * (right - bins.low) / ((upper.right - upper.left) * pageWidth);
  const SideTexts sides = sideTextsOf(picture, bins, worldPerLetter);
  const double headroom = sides.leftMoved || sides.rightMoved ? twoLines : oneLine;
  // The first line halfway between the highest bar and the top, the second
  // a line below it.
  const double first = bins.highest * (headroom + 1) / 2;
  const double lineStep = 1.3 * letter * bins.highest * headroom / ((upper.top - upper.bottom) * pageHeight);
  // A text beside the line, moved inward where it would leave the panel.
  const auto besideCut = [&](const std::string& text, bool leftOfCut, double y) {
    const double width = fittingWidth(text) * worldPerLetter;
    if (leftOfCut)
      canvas.text(std::max(picture.cut, bins.low + width), y, 1, text);
    else
      canvas.text(std::min(picture.cut, right - width), y, 0, text);
  };
  drawGroup(canvas, picture, bins, 0, upper, headroom);
  besideCut(sides.left, !sides.leftMoved, sides.leftMoved ? first - lineStep : first);
  besideCut(sides.right, sides.rightMoved, sides.rightMoved ? first - lineStep : first);
  drawGroup(canvas, picture, bins, 1, lower, headroom);
  const std::string cut = "cut-off " + significantShort(picture.cut, 4);
  const bool cutFitsRight = picture.cut + fittingWidth("  " + cut) * worldPerLetter <= right;
  besideCut(cutFitsRight ? "  " + cut : cut + "  ", !cutFitsRight, first);
  canvas.edgeText("b", 3.0, 0.5, 0.5, "Leave-one-out discriminant score");
  return canvas.finish();
}

}  // namespace predsel
