// The picture of a subset's leave-one-out scores: a histogram of each
// group's scores, one above the other on the same scales, with the cut-off
// between the two assignments drawn across both, so that how far the
// groups overlap is seen at once.
#pragma once

#include <string>
#include <vector>

#include "predsel/pictures/plot_canvas.h"

namespace predsel {

struct ScoresPicture {
  std::vector<std::string> title;  // lines: the data file and groups, the subset, the settings
  std::string labels[2];           // the groups; a score above the cut-off assigns the first
  std::vector<double> scores[2];   // each group's subjects' scores
  double cut = 0;
  int hits[2] = {0, 0};  // subjects of each group assigned to it
};

// The page's own size, in inches: 800 by 600 pixels in a PNG at the usual
// resolution.
constexpr PageSize scoresPage{8, 6};

std::string renderScoresPicture(const ScoresPicture& picture, PictureFormat format, const PictureOptions& options);

}  // namespace predsel
