#include "predsel/pictures/plot_looks.h"

#include <algorithm>
#include <iterator>

namespace predsel {

namespace {

constexpr Look lineLooks[] = {{Ink::darkBlue, Stroke::dashed, Marker::square},
                              {Ink::orange, Stroke::dotted, Marker::diamond}};

}  // namespace

const Look& lineLook(std::size_t k) { return lineLooks[std::min(k, std::size(lineLooks) - 1)]; }

void drawMissRing(Canvas& canvas, double x, double y, double pixels) {
  canvas.mark(x, y, Marker::circle, Ink::orange, pixels * 2);
}

void drawMissedMark(Canvas& canvas, double x, double y, double pixels) {
  drawMissRing(canvas, x, y, pixels);
  canvas.mark(x, y, bestLook.marker, bestLook.ink, pixels);
}

}  // namespace predsel
