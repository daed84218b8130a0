// How the series of a search's picture look, the same in its two panels:
// a subset's marker beside its row of the grid is the marker of the series
// it is a point of in the criterion panel, so that the legend explains
// both.
#pragma once

#include <cstddef>

#include "predsel/pictures/plot_canvas.h"

namespace predsel {

struct Look {
  Ink ink;
  Stroke stroke;
  Marker marker;
};

// The best line black and solid with circles, the other subsets grey
// triangles, the further lines dark blue dashed and orange dotted, with
// squares and diamonds where they are marked, and eight more for the
// groups of a hit rate.
constexpr Look bestLook{Ink::black, Stroke::solid, Marker::circle};
constexpr Look othersLook{Ink::grey, Stroke::solid, Marker::triangle};
const Look& lineLook(std::size_t k);

// The usual marker's size, in pixels of the page.
constexpr double markerPixels = 9;

// A point of the best line where a search missed the best subset: its
// circle inside an orange ring.  drawMissRing draws the ring alone, for a
// point whose circle the line draws.
void drawMissedMark(Canvas& canvas, double x, double y, double pixels = markerPixels);
void drawMissRing(Canvas& canvas, double x, double y, double pixels = markerPixels);

}  // namespace predsel
