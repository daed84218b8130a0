// Grouped observations for the tests: random ones with a fixed seed, some
// with exact or near dependencies, the route from observations to W and T
// that the program takes, the exact determinants to check the ratios
// against, and the comparison of two rankings' lists to the bit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "engines/allsubsets/all_subsets.h"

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

// Random groups (seed 77) with exact dependencies: variable 4 = 1 + 2 (on a
// grid of sixteenths, so the sums are exact), variable 9 constant within
// groups and variable 11 a copy of 6.
inline Groups dependentGroups(int p) {
  Groups groups = groupedData(77, p, {25, 30, 20}, 4.0f);
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (auto& x : groups[g]) {
      x[0] = std::round(x[0] * 16) / 16;
      x[1] = std::round(x[1] * 16) / 16;
      x[3] = x[0] + x[1];
      x[8] = static_cast<float>(g);
      x[10] = x[5];
    }
  return groups;
}

// Random groups (seed 8) whose variables are all nearly copies of the first.
inline Groups nearCopies(int p, const std::vector<int>& sizes) {
  Groups groups = groupedData(8, p, sizes, 100.0f);
  std::mt19937 random(3);
  std::normal_distribution<float> small(0.0f, 0.01f);
  for (auto& group : groups)
    for (auto& x : group)
      for (int j = 1; j < p; ++j)
        x[static_cast<std::size_t>(j)] = x[0] + 0.05f * x[static_cast<std::size_t>(j)] + small(random);
  return groups;
}

// W and T of the observations, accumulated as the program accumulates them.
inline engines::sscp::SscpMatrices matricesOf(const Groups& groups, int p) {
  engines::sscp::SscpAccumulator sums(p, static_cast<int>(groups.size()));
  std::vector<double> widened(static_cast<std::size_t>(p));
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const auto& x : groups[g]) {
      for (int j = 0; j < p; ++j) widened[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(j)];
      sums.add(static_cast<int>(g) + 1, widened.data());
    }
  return sums.matrices();
}

// det of the submatrix on the members of `code`, by Gaussian elimination
// with partial pivoting in extended precision.
inline long double determinant(const engines::sscp::PackedSymmetric& matrix, std::uint64_t code) {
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

// The same subsets in the same order, with the same ratios to the bit.
template <class Real>
void expectSameLists(const engines::allsubsets::Ranking<Real>& expected,
                     const engines::allsubsets::Ranking<Real>& actual) {
  ASSERT_EQ(expected.bySize.size(), actual.bySize.size());
  for (std::size_t s = 0; s < expected.bySize.size(); ++s) {
    ASSERT_EQ(expected.bySize[s].size(), actual.bySize[s].size()) << "size " << s + 1;
    for (std::size_t j = 0; j < expected.bySize[s].size(); ++j) {
      EXPECT_EQ(expected.bySize[s][j].code, actual.bySize[s][j].code) << "size " << s + 1 << " entry " << j;
      EXPECT_EQ(std::memcmp(&expected.bySize[s][j].u, &actual.bySize[s][j].u, sizeof(Real)), 0)
          << "size " << s + 1 << " entry " << j << ": " << expected.bySize[s][j].u << " " << actual.bySize[s][j].u;
    }
  }
}

}  // namespace sample
