// The validation of a selection on a CSV file, once, for timing as a whole
// process beside the single search it repeats: reads the file through
// predsel's input layer (every numeric column a predictor, the group
// column named), then either runs the search once on every record (FOLDS
// 0) or validates it in FOLDS folds, and prints the best subset of each
// size or the validated rates.
//
//   validation_driver FILE GROUP_COLUMN hitrate|lambda THREADS MAX_SIZE FOLDS
//
// hitrate: the most leave-one-out hits (the search over the subset tree);
// lambda: the smallest Wilks' lambda (branch and bound).  THREADS 0 uses
// every core.  Equal priors, seed 1, one repeat.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "engines/validation/cross_validation.h"
#include "engines/workshare/task_pool.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"

int main(int argc, char** argv) {
  if (argc != 7 || (std::strcmp(argv[3], "hitrate") != 0 && std::strcmp(argv[3], "lambda") != 0)) {
    std::fprintf(stderr, "usage: validation_driver FILE GROUP_COLUMN hitrate|lambda THREADS MAX_SIZE FOLDS\n");
    return 2;
  }
  try {
    predsel::DataRequest request;
    request.groupColumn = argv[2];
    const predsel::GroupedData d = predsel::groupData(predsel::readDelimitedFile(argv[1]), request);
    const int threads = std::atoi(argv[4]) > 0 ? std::atoi(argv[4]) : engines::workshare::availableThreads();
    const int p = static_cast<int>(d.variableCount());
    const int maxSize = std::atoi(argv[5]) > 0 ? std::atoi(argv[5]) : p;
    const int folds = std::atoi(argv[6]);
    const int groups = static_cast<int>(d.groupCount());
    std::vector<double> values;
    for (std::size_t i = 0; i < d.recordCount(); ++i)
      for (std::size_t j = 0; j < d.variableCount(); ++j) values.push_back(d.value(i, j));
    engines::validation::Selector select;
    if (std::strcmp(argv[3], "hitrate") == 0) {
      engines::validation::HitRateChoice choice;
      choice.variables = p;
      choice.groups = groups;
      choice.maxSize = maxSize;
      choice.threads = threads;
      select = engines::validation::byHitRate(choice);
    } else {
      engines::validation::LambdaChoice choice;
      choice.variables = p;
      choice.groups = groups;
      choice.options.maxSize = maxSize;
      choice.options.threads = threads;
      choice.bound = true;
      select = engines::validation::byLambda(choice);
    }
    const engines::rule::Records records{values.data(), d.variableCount(), d.group.data(), d.recordCount(), nullptr};
    if (folds == 0) {
      const engines::validation::Selection chosen = select(records);
      for (std::size_t s = 0; s < chosen.size(); ++s) {
        std::printf("size %zu:", s + 1);
        for (int v : chosen[s]) std::printf(" %d", v);
        std::printf("\n");
      }
      return 0;
    }
    engines::validation::ValidationRequest validation;
    validation.records = records;
    validation.variables = p;
    validation.groups = groups;
    validation.plan = {folds, 1, 1};
    validation.largestSize = maxSize;
    const engines::validation::Validation v = engines::validation::crossValidate(validation, select);
    for (const engines::validation::SizeRate& r : v.rates)
      std::printf("size %d: %.2f %% (%.2f)\n", r.size, r.percent, r.standardError);
    std::printf("best %d, one standard error %d\n", v.bestSize, v.oneErrorSize);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "validation_driver: %s\n", e.what());
    return 1;
  }
}
