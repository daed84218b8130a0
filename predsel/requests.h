// What a predsel command line asks for: the data, the search and its
// options, and where the results go.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "predsel/input/data_options.h"
#include "predsel/pictures/picture_options.h"

namespace predsel {

struct OutputOptions {
  std::string report = "-";  // the text report; "-" for standard output
  std::string csv;           // empty: none
  std::string json;
  std::string plot;        // the picture of the search, SVG, PNG or PDF; empty: none
  PictureOptions picture;  // its title, size and resolution, and those of every other picture of the run
  bool force = false;      // replace files that exist
  bool quiet = false;      // no progress bar
};

// --validate K[xR] and --seed: the selection's hit rate on records it did
// not see.
struct ValidationOptions {
  int folds = 0;  // 0: no validation
  int repeats = 1;
  std::uint64_t seed = 1;
  bool seedGiven = false;
};

struct HitRateRequest {
  DataOptions data;
  OutputOptions output;
  std::vector<std::string> forced;
  std::string priors;  // equal, proportional, or two values; empty: equal, by default
  int best = 10;
  int bestPerSize = 5;
  int maxSize = 0;                          // 0: every size
  int threads = 0;                          // 0: every core
  std::string subjects;                     // file of each subject's score
  std::string plotScores;                   // picture of the same scores, SVG, PNG or PDF
  std::vector<std::string> subjectsSubset;  // the subset scored; empty: the best overall
  ValidationOptions validation;
};

struct ExchangeRequest {
  DataOptions data;
  OutputOptions output;
  // E and H given as matrices instead of raw data.
  std::string errorMatrix;
  std::string hypothesisMatrix;
  int errorDf = 0;
  int hypothesisDf = 0;
  int minSize = 1;
  int maxSize = 0;                 // 0: up to n - 1
  std::vector<std::string> order;  // the starting order; empty: the input's
  bool exact = false;              // the exact best subset of each size beside
  int threads = 0;
};

struct AllSubsetsRequest {
  DataOptions data;
  OutputOptions output;
  int best = 10;
  int minSize = 1;
  int maxSize = 0;
  std::vector<std::string> forced;
  std::string method = "auto";  // auto, exhaustive, bound
  int threads = 0;
  ValidationOptions validation;
  std::string priors;  // of the rule that classifies the held-out records: equal, proportional or one per group
};

struct RuleRequest {
  DataOptions data;
  OutputOptions output;          // its plot: the records on the canonical axes; no progress to quiet
  std::string priors = "equal";  // equal, proportional, or one value per group
  std::string subjects;          // each record's assigned group and posteriors, CSV
  std::string model;             // the rule as JSON, for classify
};

struct ClassifyRequest {
  std::string model;           // the rule's JSON file, as rule --model writes it
  DataOptions data;            // the file, its delimiter and missing-value marks; the rest is the model's
  std::string output = "-";    // each record's assigned group and posteriors
  std::string format = "csv";  // csv or json
  std::string report;          // the text report; empty: none
  bool force = false;
};

// A request to write a text (help, version) and do nothing else.
struct TextRequest {
  std::string text;
};

using Request =
    std::variant<TextRequest, HitRateRequest, ExchangeRequest, AllSubsetsRequest, RuleRequest, ClassifyRequest>;

}  // namespace predsel
