// The criterion panel of a search's picture: for each size the best
// subset's value as a line, the other listed subsets of that size as
// points, any further lines (each group's hit rate, the exact best), and a
// legend below.
#pragma once

#include "predsel/pictures/plot_canvas.h"
#include "predsel/pictures/plot_search.h"

namespace predsel {

// Draws the panel, its title, numbers, axis words and legend within
// `area`.
void drawCriterionPanel(Canvas& canvas, const SearchPicture& picture, const Region& area);

}  // namespace predsel
