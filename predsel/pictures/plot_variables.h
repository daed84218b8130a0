// The variables panel of a search's picture: the best subsets as rows (the
// best at the top, each labelled with its criterion value) against the
// variables as columns (by name, written upwards), a filled cell where the
// variable is in the subset.
#pragma once

#include "predsel/pictures/plot_canvas.h"
#include "predsel/pictures/plot_search.h"

namespace predsel {

// Draws the panel, its title, names and labels within `area`.
void drawVariablesPanel(Canvas& canvas, const SearchPicture& picture, const Region& area);

}  // namespace predsel
