// Grouped observations for the tests: random ones with a fixed seed, and the
// route from observations to W and T that the program takes.
#pragma once

#include <random>
#include <vector>

#include "allusets/input.h"

namespace sample {

using Observation = std::vector<float>;
using Groups = std::vector<std::vector<Observation>>;

// Group g's means shifted by g times a random amount per variable; values of
// about `scale`, correlated through a shared component.
inline Groups groupedData(unsigned seed, int p, const std::vector<int>& sizes, float scale) {
  std::mt19937 random(seed);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  std::vector<float> shift(p);
  for (auto& s : shift) s = normal(random);
  Groups groups;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    std::vector<Observation> group;
    for (int i = 0; i < sizes[g]; ++i) {
      Observation x(p);
      const float shared = normal(random);
      for (int j = 0; j < p; ++j)
        x[j] =
            scale + 0.4f * shared + normal(random) + 0.7f * static_cast<float>(g) * shift[j] * (j % 3 == 0 ? 1 : 0.3f);
      group.push_back(x);
    }
    groups.push_back(group);
  }
  return groups;
}

// What readGroupedInput does with the observations once they are read.
inline void fill(allusets::GroupedInput& input, int p, const std::vector<int>& sizes, const Groups& data) {
  input.variableCount = p;
  input.groupCount = static_cast<int>(sizes.size());
  input.observationCount = 0;
  for (std::size_t g = 0; g < sizes.size(); ++g) {
    input.groupSizes[g] = sizes[g];
    input.observationCount += sizes[g];
  }
  allusets::engine::SscpAccumulator sums(p, input.groupCount);
  std::vector<double> widened(static_cast<std::size_t>(p));
  for (std::size_t g = 0; g < data.size(); ++g)
    for (const auto& x : data[g]) {
      for (int j = 0; j < p; ++j) widened[j] = x[j];
      sums.add(static_cast<int>(g) + 1, widened.data());
    }
  input.matrices = sums.matrices();
}

}  // namespace sample
