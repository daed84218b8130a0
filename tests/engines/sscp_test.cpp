// W and T from the running sums against the same matrices computed from
// centred data; the triangle store's offset tables.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "tests/engines/sample_data.h"

namespace {

TEST(TriangleStore, OffsetsOfTheTrianglesAndTheirRows) {
  using engines::allsubsets::TriangleStore;
  const std::size_t blocks[20] = {0,   1,   4,   10,  20,  35,  56,  84,  120,  165,
                                  220, 286, 364, 455, 560, 680, 816, 969, 1140, 1330};
  for (int m = 1; m <= 20; ++m) EXPECT_EQ(TriangleStore::blockOffset(m), blocks[m - 1]) << m;
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(TriangleStore::rowOffset(r), static_cast<std::size_t>(r * (r - 1) / 2)) << r;
  // The twenty triangles together: 1540 elements.
  EXPECT_EQ(TriangleStore::blockOffset(21), 1540u);
}

TEST(Sscp, MatchesCentredComputation) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const int p = 7;
    const std::vector<int> sizes = {30, 25, 41};
    auto data = sample::groupedData(seed, p, sizes, 50.0f);
    const engines::sscp::SscpMatrices matrices = sample::matricesOf(data, p);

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
        EXPECT_NEAR(matrices.total(j, k), static_cast<double>(t), 1e-13 * scale) << j << "," << k;
        EXPECT_NEAR(matrices.within(j, k), static_cast<double>(w), 1e-13 * scale) << j << "," << k;
      }
    }
    EXPECT_EQ(matrices.observations, 96);
  }
}

TEST(Sscp, NotesConstantVariables) {
  const int p = 3;
  // Variable 1 varies, variable 2 is constant within each group only,
  // variable 3 is constant throughout.
  sample::Groups data = {{{1, 5, 2}, {2, 5, 2}, {4, 5, 2}}, {{3, 7, 2}, {6, 7, 2}}};
  const engines::sscp::SscpMatrices matrices = sample::matricesOf(data, p);
  EXPECT_EQ(matrices.constantWithinGroups[0], 0);
  EXPECT_EQ(matrices.constantWithinGroups[1], 1);
  EXPECT_EQ(matrices.constantWithinGroups[2], 1);
  EXPECT_EQ(matrices.constantOverall[0], 0);
  EXPECT_EQ(matrices.constantOverall[1], 0);
  EXPECT_EQ(matrices.constantOverall[2], 1);
  // Exact small numbers: T and W by hand.  Means 1: 16/5; groups 7/3 and 9/2.
  EXPECT_DOUBLE_EQ(matrices.total(1, 1), 66.0 - 256.0 / 5.0);
  EXPECT_DOUBLE_EQ(matrices.within(1, 1), 66.0 - 49.0 / 3.0 - 81.0 / 2.0);
  EXPECT_DOUBLE_EQ(matrices.total(2, 1), 5 * 7 + 7 * 9 - 16.0 * 29.0 / 5.0);
  EXPECT_DOUBLE_EQ(matrices.within(2, 1), 0.0);
  EXPECT_DOUBLE_EQ(matrices.within(2, 2), 0.0);
  EXPECT_DOUBLE_EQ(matrices.total(3, 3), 0.0);
}

TEST(Sscp, GroupsInAnyOrderGiveTheSameMatrices) {
  // The same observations with the groups interleaved record by record.
  const int p = 4;
  const auto data = sample::groupedData(9, p, {20, 20, 20}, 7.0f);
  engines::sscp::SscpAccumulator inOrder(p, 3), interleaved(p, 3);
  double x[p];
  for (std::size_t g = 0; g < 3; ++g)
    for (const auto& o : data[g]) {
      for (int j = 0; j < p; ++j) x[j] = o[j];
      inOrder.add(static_cast<int>(g) + 1, x);
    }
  for (std::size_t i = 0; i < 20; ++i)
    for (std::size_t g = 0; g < 3; ++g) {
      for (int j = 0; j < p; ++j) x[j] = data[g][i][j];
      interleaved.add(static_cast<int>(g) + 1, x);
    }
  const auto a = inOrder.matrices(), b = interleaved.matrices();
  for (int j = 1; j <= p; ++j)
    for (int k = 1; k <= j; ++k) {
      EXPECT_NEAR(a.within(j, k), b.within(j, k), 1e-9 * std::fabs(a.within(j, j))) << j << "," << k;
      EXPECT_NEAR(a.total(j, k), b.total(j, k), 1e-9 * std::fabs(a.total(j, j))) << j << "," << k;
    }
  EXPECT_EQ(b.groupSizes, (std::vector<std::int64_t>{20, 20, 20}));
  EXPECT_EQ(a.constantWithinGroups, b.constantWithinGroups);
}

}  // namespace
