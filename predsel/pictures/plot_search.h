// The picture of a search's results, one page of two panels side by side:
// the criterion by subset size on the left (plot_criterion), the variables
// of the best subsets on the right (plot_variables).  Side by side because
// they are read in that order, which size to choose and then which
// variables carry it, and because one SVG is one page.  The commands fill
// it from the tables their search already returned.
#pragma once

#include <string>
#include <vector>

#include "predsel/pictures/plot_canvas.h"

namespace predsel {

struct SizedValue {
  int size = 0;
  double value = 0;
};

// A line across the sizes, such as each group's hit rate, or the exact best
// subsets beside those the exchange search found.  `marked`: each point is a
// listed subset and gets a marker.
struct CriterionLine {
  std::string name;
  std::vector<SizedValue> points;
  bool marked = false;
};

// Which series of the criterion panel a row's subset is a point of: its
// marker beside the row.
enum class RowMark {
  none,
  best,   // the best line
  other,  // the other listed subsets
  line,   // the first further line (the exact best)
};

// A row of the variables panel: a subset and its label, its size and
// criterion value as text ("k=4: 153/200").
struct SubsetRow {
  std::string label;
  std::vector<int> members;  // 1-based numbers of `variables`
  RowMark mark = RowMark::none;
  bool missed = false;  // a subset of the best line that is not the exact best: ringed
  int without = 0;      // the variable the subset is the best without, its cell outlined; 0: none
};

struct SearchPicture {
  std::vector<std::string> title;  // lines: the data file and groups, then the settings
  std::string criterion;           // the axis, in the criterion's own words
  bool largerIsBetter = true;
  std::vector<SizedValue> best;    // the best listed subset of each size, the line
  std::string bestName;            // in the legend
  std::vector<SizedValue> others;  // the other listed subsets, points
  std::string othersName;
  std::vector<CriterionLine> lines;  // ten look unlike each other (lineLook)
  std::vector<SizedValue> missed;    // points of the best line that are not the exact best, ringed
  std::string missedName;
  std::vector<std::string> variables;
  std::vector<SubsetRow> rows;  // best first
  std::string rowsTitle;        // what the rows are
};

// The page's own size, in inches: 1200 by 700 pixels in a PNG at the usual
// resolution.
constexpr PageSize searchPage{12, 7};

// The picture drawn, as the bytes of its file.
std::string renderSearchPicture(const SearchPicture& picture, PictureFormat format, const PictureOptions& options);

// The most rows the variables panel shows; its title says when there are
// more.  The rows with a marker are kept, the others dropped from the end.
constexpr std::size_t largestGrid = 40;

// The rows the panel shows, in their order.
std::vector<SubsetRow> shownRows(const std::vector<SubsetRow>& rows);

// A row's label: the size and the criterion value, "k=4: 153/200".
std::string rowLabel(int size, const std::string& value);

}  // namespace predsel
