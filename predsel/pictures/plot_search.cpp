/*
 * Trims the subset rows to the grid's limit and composes the page, where the title is drawn first
 * because its height sets the top both panels share.
 */
#include "predsel/pictures/plot_search.h"

#include <algorithm>

#include "predsel/pictures/plot_criterion.h"
#include "predsel/pictures/plot_variables.h"

namespace predsel {

std::vector<SubsetRow> shownRows(const std::vector<SubsetRow>& rows) {
  if (rows.size() <= largestGrid) return rows;
  std::size_t marked = 0;
  for (const SubsetRow& row : rows)
    if (row.mark != RowMark::none) ++marked;
  // With 60 rows, 5 of them marked, 35 places remain for unmarked ones; the min stops this
  // unsigned subtraction wrapping when over 40 are marked.
  std::size_t others = largestGrid - std::min(marked, largestGrid);
  std::vector<SubsetRow> shown;
  for (const SubsetRow& row : rows) {
    // Marked rows past the limit are dropped too.
    if (shown.size() == largestGrid) break;
    if (row.mark == RowMark::none) {
      if (others == 0) continue;
      --others;
    }
    shown.push_back(row);
  }
  return shown;
}

std::string rowLabel(int size, const std::string& value) { return "k=" + std::to_string(size) + ": " + value; }

std::string renderSearchPicture(const SearchPicture& picture, PictureFormat format, const PictureOptions& options) {
  Canvas canvas(format, searchPage, options);
  const double title = drawPageTitle(canvas, titleLines(picture.title, options));
  canvas.textSize(textScale);
  // Title height plus a 14-pixel gap, turned into a fraction of the page height.
  const double top = 1 - (title + 14) / canvas.height();
  drawCriterionPanel(canvas, picture, {0.01, 0.47, 0.02, top});
  drawVariablesPanel(canvas, picture, {0.52, 0.985, 0.02, top});
  return canvas.finish();
}

}  // namespace predsel
