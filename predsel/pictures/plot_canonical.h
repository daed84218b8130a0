// The picture of a rule: the records on the first two canonical axes, one
// marker and colour per group, each group's mean marked larger and
// outlined, with a legend; with one canonical function (two groups, or a
// single predictor), each group's scores as a histogram, one above the
// other on the same scale, with the group's mean as a dashed line.
#pragma once

#include <string>
#include <vector>

#include "predsel/pictures/plot_canvas.h"

namespace predsel {

struct CanonicalGroup {
  std::string label;
  std::vector<double> x, y;  // each record's scores (y only with two axes)
  double meanX = 0, meanY = 0;
};

struct CanonicalPicture {
  std::vector<std::string> title;  // lines: the data file and groups, the subset, the settings
  int axes = 2;                    // 0 (no function), 1 or 2
  std::string xName, yName;        // the axes, with each function's share
  std::vector<CanonicalGroup> groups;
};

// The page's own size, in inches: 1000 by 750 pixels in a PNG at the usual
// resolution.
constexpr PageSize canonicalPage{10, 7.5};

std::string renderCanonicalPicture(const CanonicalPicture& picture, PictureFormat format,
                                   const PictureOptions& options);

}  // namespace predsel
