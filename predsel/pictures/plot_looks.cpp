#include "predsel/pictures/plot_looks.h"

#include <algorithm>
#include <iterator>

namespace predsel {

namespace {

// Ten, each unlike the others in two of its ink, stroke and marker at
// least, for the hit rate of each of up to ten groups; beyond them the
// looks come round again.
constexpr Look lineLooks[] = {
    {Ink::darkBlue, Stroke::dashed, Marker::square},   {Ink::orange, Stroke::dotted, Marker::diamond},
    {Ink::green, Stroke::dashed, Marker::triangle},    {Ink::purple, Stroke::dotted, Marker::square},
    {Ink::vermilion, Stroke::dashed, Marker::diamond}, {Ink::skyBlue, Stroke::dotted, Marker::triangle},
    {Ink::darkBlue, Stroke::dotted, Marker::diamond},  {Ink::orange, Stroke::dashed, Marker::square},
    {Ink::green, Stroke::dotted, Marker::diamond},     {Ink::purple, Stroke::dashed, Marker::triangle}};

}  // namespace

const Look& lineLook(std::size_t k) { return lineLooks[k % std::size(lineLooks)]; }

void drawMissRing(Canvas& canvas, double x, double y, double pixels) {
  canvas.mark(x, y, Marker::circle, Ink::orange, pixels * 2);
}

void drawMissedMark(Canvas& canvas, double x, double y, double pixels) {
  drawMissRing(canvas, x, y, pixels);
  canvas.mark(x, y, bestLook.marker, bestLook.ink, pixels);
}

}  // namespace predsel
