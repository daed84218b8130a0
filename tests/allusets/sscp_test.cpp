// W and T from the running sums against the same matrices computed from
// centred data; the triangle store's offset tables.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "allusets/input.h"
#include "tests/allusets/sample_data.h"

namespace {

using allusets::GroupedInput;

TEST(TriangleStore, OffsetTablesFollowTheirFormulas) {
  for (int m = 1; m <= 20; ++m) EXPECT_EQ(allusets::blockOffset(m), (m - 1) * m * (m + 1) / 6) << m;
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(allusets::rowOffset(r), r * (r - 1) / 2) << r;
  // The last triangle ends exactly at the end of the store.
  EXPECT_EQ(allusets::blockOffset(20) + allusets::rowOffset(20) + 20, allusets::storeSize);
}

TEST(Sscp, MatchesCentredComputation) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const int p = 7;
    const std::vector<int> sizes = {30, 25, 41};
    auto data = sample::groupedData(seed, p, sizes, 50.0f);
    auto input = std::make_unique<GroupedInput>();
    sample::fill(*input, p, sizes, data);

    for (int j = 1; j <= p; ++j) {
      for (int k = 1; k <= j; ++k) {
        long double t = 0, w = 0;
        // Grand means and group means first, then sums of products of deviations.
        std::vector<long double> grand(p, 0);
        std::size_t n = 0;
        for (const auto& group : data)
          for (const auto& x : group) {
            for (int v = 0; v < p; ++v) grand[v] += x[v];
            ++n;
          }
        for (auto& g : grand) g /= n;
        for (const auto& group : data) {
          std::vector<long double> mean(p, 0);
          for (const auto& x : group)
            for (int v = 0; v < p; ++v) mean[v] += x[v];
          for (auto& m : mean) m /= group.size();
          for (const auto& x : group) {
            t += (x[j - 1] - grand[j - 1]) * (x[k - 1] - grand[k - 1]);
            w += (x[j - 1] - mean[j - 1]) * (x[k - 1] - mean[k - 1]);
          }
        }
        // Relative to the scale of the raw sums, where the cancellation happens.
        const double scale = 2500.0 * n;
        EXPECT_NEAR(input->total(p, j, k), static_cast<double>(t), 1e-13 * scale) << j << "," << k;
        EXPECT_NEAR(input->within(p, j, k), static_cast<double>(w), 1e-13 * scale) << j << "," << k;
      }
    }
    EXPECT_EQ(input->observationCount, 96);
    // Only triangle P is written.
    for (int e = 0; e < allusets::blockOffset(p); ++e) EXPECT_EQ(input->within.element[e], 0.0);
  }
}

TEST(Sscp, NotesConstantVariables) {
  const int p = 3;
  const std::vector<int> sizes = {3, 2};
  // Variable 1 varies, variable 2 is constant within each group only,
  // variable 3 is constant throughout.
  sample::Groups data = {{{1, 5, 2}, {2, 5, 2}, {4, 5, 2}}, {{3, 7, 2}, {6, 7, 2}}};
  auto input = std::make_unique<GroupedInput>();
  sample::fill(*input, p, sizes, data);
  EXPECT_EQ(input->constantWithinGroups[0], 0);
  EXPECT_EQ(input->constantWithinGroups[1], 1);
  EXPECT_EQ(input->constantWithinGroups[2], 1);
  EXPECT_EQ(input->constantOverall[0], 0);
  EXPECT_EQ(input->constantOverall[1], 0);
  EXPECT_EQ(input->constantOverall[2], 1);
  // Exact small numbers: T and W by hand.  Means 1: 16/5; groups 7/3 and 9/2.
  EXPECT_DOUBLE_EQ(input->total(p, 1, 1), 66.0 - 256.0 / 5.0);
  EXPECT_DOUBLE_EQ(input->within(p, 1, 1), 66.0 - 49.0 / 3.0 - 81.0 / 2.0);
  EXPECT_DOUBLE_EQ(input->total(p, 2, 1), 5 * 7 + 7 * 9 - 16.0 * 29.0 / 5.0);
  EXPECT_DOUBLE_EQ(input->within(p, 2, 1), 0.0);
  EXPECT_DOUBLE_EQ(input->within(p, 2, 2), 0.0);
  EXPECT_DOUBLE_EQ(input->total(p, 3, 3), 0.0);
}

}  // namespace
