#include "predsel/pictures/plot_search.h"

#include <algorithm>

#include "predsel/pictures/plot_criterion.h"
#include "predsel/pictures/plot_variables.h"

namespace predsel {

namespace {

constexpr int pageWidth = 1200, pageHeight = 700;

}  // namespace

std::string renderSearchPicture(const SearchPicture& picture, PictureFormat format) {
  Canvas canvas(format, pageWidth, pageHeight);
  const double title = drawPageTitle(canvas, picture.title);
  canvas.textSize(textScale);
  const double top = 1 - (title + 14) / pageHeight;
  drawCriterionPanel(canvas, picture, {0.01, 0.47, 0.02, top});
  drawVariablesPanel(canvas, picture, {0.52, 0.985, 0.02, top});
  return canvas.finish();
}

}  // namespace predsel
