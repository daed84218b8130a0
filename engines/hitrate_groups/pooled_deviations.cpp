/*
 * Turns the caller's columns into the arrays the search reads: deviations from the group means by
 * slot, their pooled SSCP and the scaled differences between the means. The slots are laid out
 * first, since the later loops find subjects through them. Each variable is then centred group by
 * group and scaled once all groups have added to its sum of squares. The SSCP and the mean
 * differences come last, because they need the stored deviations and the scales.
 */
#include "engines/hitrate_groups/pooled_deviations.h"

#include "engines/numeric/power_of_two.h"

namespace engines::hitrate_groups {

PooledDeviations poolDeviations(const GroupedValues& data, const std::vector<int>& variable) {
  PooledDeviations d;
  const int n = data.subjects;
  const int p = static_cast<int>(variable.size());
  const int groups = data.groups;
  d.subjects = n;
  d.positions = p;
  d.groups = groups;
  d.groupSize = groupSizes(data);
  d.firstSlot.assign(static_cast<std::size_t>(groups), 0);
  int slots = 0;
  for (int h = 0; h < groups; ++h) {
    d.firstSlot[static_cast<std::size_t>(h)] = slots;
    // Rounds the group up to whole blocks: 10 subjects take 16 slots, 8 take 8. Each group
    // therefore starts on a block boundary.
    slots += (d.groupSize[static_cast<std::size_t>(h)] + laneBlock - 1) / laneBlock * laneBlock;
  }
  d.slots = slots;
  d.subjectOfSlot.assign(static_cast<std::size_t>(slots), -1);
  d.counted.assign(static_cast<std::size_t>(slots), 0);
  // A copy, because it advances as slots are handed out while firstSlot must stay. Subjects keep
  // the caller's order within their group.
  std::vector<int> next = d.firstSlot;
  for (int i = 0; i < n; ++i) {
    const int slot = next[static_cast<std::size_t>(data.group[i])]++;
    d.subjectOfSlot[static_cast<std::size_t>(slot)] = i;
    d.counted[static_cast<std::size_t>(slot)] = -1;
  }

  d.deviation = numeric::AlignedDoubles(static_cast<std::size_t>(p) * static_cast<std::size_t>(slots));
  d.scale.assign(static_cast<std::size_t>(p), 1.0);
  std::vector<long double> mean(static_cast<std::size_t>(groups) * static_cast<std::size_t>(p));
  std::vector<long double> deviation(static_cast<std::size_t>(slots));
  for (int w = 0; w < p; ++w) {
    const double* x =
        data.values + static_cast<std::size_t>(variable[static_cast<std::size_t>(w)] - 1) * data.leadingDimension;
    const auto value = [&](int slot) {
      return static_cast<long double>(x[d.subjectOfSlot[static_cast<std::size_t>(slot)]]);
    };
    long double squares = 0.0L;
    for (int h = 0; h < groups; ++h) {
      const int first = d.firstSlot[static_cast<std::size_t>(h)];
      const int size = d.groupSize[static_cast<std::size_t>(h)];
      long double sum = 0.0L;
      for (int s = first; s < first + size; ++s) sum += value(s);
      long double m = sum / size;
      long double correction = 0.0L;
      // Deviations from the exact mean sum to zero, so what is left here is the group size times
      // the rounding error of m, and dividing by the size gives the amount to add.
      for (int s = first; s < first + size; ++s) correction += value(s) - m;
      m += correction / size;
      mean[static_cast<std::size_t>(h) * static_cast<std::size_t>(p) + static_cast<std::size_t>(w)] = m;
      for (int s = first; s < first + size; ++s) {
        deviation[static_cast<std::size_t>(s)] = value(s) - m;
        // Summed over all groups, so that a variable has one scale, which its mean differences can
        // share.
        squares += deviation[static_cast<std::size_t>(s)] * deviation[static_cast<std::size_t>(s)];
      }
    }
    // 1 for a zero sum: the variable is constant within every group, and
    // singular in any subset.
    const double f = numeric::powerOfTwoScale(squares);
    // A sum of squares of 1000 takes the scale 1/32, since 1000 / 1024 = 0.977 lies within [0.5,
    // 2); 1/16 would give 3.9 and 1/64 only 0.24.
    d.scale[static_cast<std::size_t>(w)] = f;
    double* column = d.deviation.data() + static_cast<std::size_t>(w) * static_cast<std::size_t>(slots);
    for (int s = 0; s < slots; ++s)
      if (d.subjectOfSlot[static_cast<std::size_t>(s)] >= 0)
        column[s] = static_cast<double>(deviation[static_cast<std::size_t>(s)] * f);
  }

  // W from the deviations as stored, so that removing a subject's own
  // deviation from it is exact to rounding; each sum in extended precision.
  d.sscp.assign(static_cast<std::size_t>(p) * static_cast<std::size_t>(p), 0.0);
  // Each pair is summed once and stored on both sides of the diagonal, so the matrix is symmetric
  // to the last bit.
  for (int u = 0; u < p; ++u)
    for (int v = 0; v <= u; ++v) {
      const double* a = d.column(u);
      const double* b = d.column(v);
      long double sum = 0.0L;
      // The sum runs over padding too, which adds nothing because those slots hold zero.
      for (int s = 0; s < slots; ++s) sum += static_cast<long double>(a[s]) * b[s];
      d.sscp[static_cast<std::size_t>(u) + static_cast<std::size_t>(p) * v] = static_cast<double>(sum);
      d.sscp[static_cast<std::size_t>(v) + static_cast<std::size_t>(p) * u] = static_cast<double>(sum);
    }

  d.meanDifference.assign(static_cast<std::size_t>(groups) * groups * p, 0.0);
  for (int g = 0; g < groups; ++g)
    for (int h = 0; h < groups; ++h)
      for (int w = 0; w < p; ++w) {
        // Subtracted before rounding to double, so that a large offset common to both means
        // cancels at full precision. The scale is the one applied to the deviations, which keeps
        // both in the same units.
        const long double difference =
            mean[static_cast<std::size_t>(g) * p + w] - mean[static_cast<std::size_t>(h) * p + w];
        d.meanDifference[(static_cast<std::size_t>(g) * groups + h) * p + w] =
            static_cast<double>(difference * d.scale[static_cast<std::size_t>(w)]);
      }
  return d;
}

}  // namespace engines::hitrate_groups
