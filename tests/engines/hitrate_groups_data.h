// Grouped data for the tests of the hit-rate search over G groups, and the
// independent check of its counts: every subject classified by a refit
// without it, in extended precision, straight from the data.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "engines/hitrate_groups/grouped_values.h"

namespace hitrate_groups_testing {

// Values column by column, a group per subject; GroupedValues views them.
struct Data {
  int n = 0;
  int p = 0;
  int groups = 0;
  std::vector<double> values;  // subject i, variable j at i + n j
  std::vector<int> group;
  std::vector<double> priors;

  double& at(int i, int j) { return values[static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * j]; }
  double at(int i, int j) const { return values[static_cast<std::size_t>(i) + static_cast<std::size_t>(n) * j]; }
  engines::hitrate_groups::GroupedValues view() const {
    engines::hitrate_groups::GroupedValues v;
    v.subjects = n;
    v.variables = p;
    v.groups = groups;
    v.values = values.data();
    v.leadingDimension = static_cast<std::size_t>(n);
    v.group = group.data();
    v.priors = priors.empty() ? engines::hitrate_groups::equalPriors(groups) : priors;
    return v;
  }
};

// Overlapping groups with correlated variables, subjects in shuffled order:
// group g's mean moves by `separation` times a random direction.
inline Data randomData(int p, const std::vector<int>& sizes, unsigned seed, double separation = 0.8) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  Data d;
  d.p = p;
  d.groups = static_cast<int>(sizes.size());
  std::vector<std::vector<double>> rows;
  std::vector<double> shift(static_cast<std::size_t>(p * d.groups));
  for (double& s : shift) s = separation * normal(random);
  for (int g = 0; g < d.groups; ++g)
    for (int k = 0; k < sizes[static_cast<std::size_t>(g)]; ++k) {
      std::vector<double> row(static_cast<std::size_t>(p) + 1);
      const double common = normal(random);
      for (int j = 0; j < p; ++j)
        row[static_cast<std::size_t>(j)] =
            shift[static_cast<std::size_t>(g * p + j)] + 0.6 * common + normal(random) * (1.0 + 0.15 * j);
      row[static_cast<std::size_t>(p)] = g;
      rows.push_back(row);
    }
  std::shuffle(rows.begin(), rows.end(), random);
  d.n = static_cast<int>(rows.size());
  d.values.assign(static_cast<std::size_t>(d.n) * p, 0.0);
  for (int i = 0; i < d.n; ++i) {
    for (int j = 0; j < p; ++j) d.at(i, j) = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    d.group.push_back(static_cast<int>(rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(p)]));
  }
  return d;
}

// Subject i's class for the subset `variables` (from 1) by the rule fitted
// without it: the other subjects' group means and pooled covariance
// (divisor N - 1 - G) formed afresh, the covariance inverted by Gauss-Jordan
// elimination, all in long double.  `margin` is the gap between the best
// score and the next, relative to the scores' size: the refit's class is
// certain only where it is well above rounding.
struct Refit {
  int assigned = -1;  // -1: the covariance without the subject is singular
  long double margin = 0.0L;
  std::vector<long double> distance;
};

inline Refit refit(const Data& d, const std::vector<int>& variables, int i) {
  const int k = static_cast<int>(variables.size());
  const int groups = d.groups;
  std::vector<long double> mean(static_cast<std::size_t>(groups * k), 0.0L);
  std::vector<int> size(static_cast<std::size_t>(groups), 0);
  for (int s = 0; s < d.n; ++s) {
    if (s == i) continue;
    const int g = d.group[static_cast<std::size_t>(s)];
    ++size[static_cast<std::size_t>(g)];
    for (int a = 0; a < k; ++a)
      mean[static_cast<std::size_t>(g * k + a)] += d.at(s, variables[static_cast<std::size_t>(a)] - 1);
  }
  for (int g = 0; g < groups; ++g)
    for (int a = 0; a < k; ++a) mean[static_cast<std::size_t>(g * k + a)] /= size[static_cast<std::size_t>(g)];
  // Augmented [S | I], reduced to [I | S^-1].
  std::vector<long double> m(static_cast<std::size_t>(k * 2 * k), 0.0L);
  const auto e = [&](int r, int c) -> long double& { return m[static_cast<std::size_t>(r * 2 * k + c)]; };
  for (int s = 0; s < d.n; ++s) {
    if (s == i) continue;
    const int g = d.group[static_cast<std::size_t>(s)];
    for (int a = 0; a < k; ++a)
      for (int b = 0; b < k; ++b)
        e(a, b) += (d.at(s, variables[static_cast<std::size_t>(a)] - 1) - mean[static_cast<std::size_t>(g * k + a)]) *
                   (d.at(s, variables[static_cast<std::size_t>(b)] - 1) - mean[static_cast<std::size_t>(g * k + b)]);
  }
  const long double divisor = d.n - 1 - groups;
  long double scale = 0.0L;
  for (int a = 0; a < k; ++a) {
    for (int b = 0; b < k; ++b) e(a, b) /= divisor;
    e(a, k + a) = 1.0L;
    scale = std::max(scale, std::fabs(e(a, a)));
  }
  Refit result;
  for (int c = 0; c < k; ++c) {
    int pivot = c;
    for (int r = c + 1; r < k; ++r)
      if (std::fabs(e(r, c)) > std::fabs(e(pivot, c))) pivot = r;
    if (!(std::fabs(e(pivot, c)) > 1e-15L * scale)) return result;
    for (int col = 0; col < 2 * k; ++col) std::swap(e(c, col), e(pivot, col));
    const long double lead = e(c, c);
    for (int col = 0; col < 2 * k; ++col) e(c, col) /= lead;
    for (int r = 0; r < k; ++r) {
      if (r == c) continue;
      const long double f = e(r, c);
      for (int col = 0; col < 2 * k; ++col) e(r, col) -= f * e(c, col);
    }
  }
  const std::vector<double> priors = d.view().priors;
  std::vector<long double> score(static_cast<std::size_t>(groups));
  result.distance.assign(static_cast<std::size_t>(groups), 0.0L);
  long double size_ = 0.0L;
  for (int h = 0; h < groups; ++h) {
    std::vector<long double> x(static_cast<std::size_t>(k));
    for (int a = 0; a < k; ++a)
      x[static_cast<std::size_t>(a)] =
          d.at(i, variables[static_cast<std::size_t>(a)] - 1) - mean[static_cast<std::size_t>(h * k + a)];
    long double dist = 0.0L;
    for (int a = 0; a < k; ++a)
      for (int b = 0; b < k; ++b) dist += x[static_cast<std::size_t>(a)] * e(a, k + b) * x[static_cast<std::size_t>(b)];
    result.distance[static_cast<std::size_t>(h)] = dist;
    score[static_cast<std::size_t>(h)] =
        std::log(static_cast<long double>(priors[static_cast<std::size_t>(h)])) - dist / 2;
    size_ = std::max(size_, std::fabs(score[static_cast<std::size_t>(h)]));
  }
  int best = 0;
  for (int h = 1; h < groups; ++h)
    if (score[static_cast<std::size_t>(h)] >= score[static_cast<std::size_t>(best)]) best = h;
  long double next = -INFINITY;
  for (int h = 0; h < groups; ++h)
    if (h != best) next = std::max(next, score[static_cast<std::size_t>(h)]);
  result.assigned = best;
  result.margin = (score[static_cast<std::size_t>(best)] - next) / (1.0L + size_);
  return result;
}

// The refit's hits per group for a subset, and how many subjects of each
// group sit so near a tie that either class is within rounding.
struct RefitHits {
  bool singular = false;
  std::vector<int> hits;
  std::vector<int> uncertain;
};

inline RefitHits refitHits(const Data& d, const std::vector<int>& variables) {
  RefitHits r;
  r.hits.assign(static_cast<std::size_t>(d.groups), 0);
  r.uncertain.assign(static_cast<std::size_t>(d.groups), 0);
  for (int i = 0; i < d.n; ++i) {
    const Refit f = refit(d, variables, i);
    if (f.assigned < 0) {
      r.singular = true;
      continue;
    }
    const int g = d.group[static_cast<std::size_t>(i)];
    if (f.margin < 1e-9L) ++r.uncertain[static_cast<std::size_t>(g)];
    if (f.assigned == g) ++r.hits[static_cast<std::size_t>(g)];
  }
  return r;
}

}  // namespace hitrate_groups_testing
