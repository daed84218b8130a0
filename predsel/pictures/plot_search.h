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

// A row of the variables panel: a subset and its criterion value as text.
struct SubsetRow {
  std::string label;
  std::vector<int> members;  // 1-based numbers of `variables`
};

struct SearchPicture {
  std::vector<std::string> title;  // lines: the data file and groups, then the settings
  std::string criterion;           // the axis, in the criterion's own words
  bool largerIsBetter = true;
  std::vector<SizedValue> best;    // the best listed subset of each size, the line
  std::string bestName;            // in the legend
  std::vector<SizedValue> others;  // the other listed subsets, points
  std::string othersName;
  std::vector<CriterionLine> lines;  // at most two
  std::vector<std::string> variables;
  std::vector<SubsetRow> rows;  // best first
  std::string rowsTitle;        // what the rows are
};

// The picture drawn, as the bytes of its file.
std::string renderSearchPicture(const SearchPicture& picture, PictureFormat format);

// The most rows the variables panel shows; its title says when there are
// more.
constexpr std::size_t largestGrid = 40;

}  // namespace predsel
