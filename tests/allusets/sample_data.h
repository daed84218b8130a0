// Grouped observations for the tests: random ones with a fixed seed, the
// route from observations to W and T that the program takes, and the exact
// determinants to check the ratios against.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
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

// W and T of the observations, accumulated as the program accumulates them.
inline allusets::engine::SscpMatrices matricesOf(const Groups& groups, int p) {
  allusets::engine::SscpAccumulator sums(p, static_cast<int>(groups.size()));
  std::vector<double> widened(static_cast<std::size_t>(p));
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const auto& x : groups[g]) {
      for (int j = 0; j < p; ++j) widened[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(j)];
      sums.add(static_cast<int>(g) + 1, widened.data());
    }
  return sums.matrices();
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
  input.matrices = matricesOf(data, p);
}

// det of the submatrix on the members of `code`, by Gaussian elimination
// with partial pivoting in extended precision.
inline long double determinant(const allusets::engine::PackedSymmetric& matrix, std::uint64_t code) {
  std::vector<int> members;
  for (int v = 1; v <= matrix.order; ++v)
    if (code & (std::uint64_t{1} << (v - 1))) members.push_back(v);
  const std::size_t n = members.size();
  std::vector<long double> a(n * n);
  for (std::size_t r = 0; r < n; ++r)
    for (std::size_t c = 0; c < n; ++c) a[r * n + c] = matrix(members[r], members[c]);
  long double det = 1;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t r = k + 1; r < n; ++r)
      if (std::fabs(a[r * n + k]) > std::fabs(a[pivot * n + k])) pivot = r;
    if (pivot != k) {
      for (std::size_t c = 0; c < n; ++c) std::swap(a[k * n + c], a[pivot * n + c]);
      det = -det;
    }
    det *= a[k * n + k];
    if (a[k * n + k] == 0) return 0;
    for (std::size_t r = k + 1; r < n; ++r) {
      const long double f = a[r * n + k] / a[k * n + k];
      for (std::size_t c = k; c < n; ++c) a[r * n + c] -= f * a[k * n + c];
    }
  }
  return det;
}

}  // namespace sample
