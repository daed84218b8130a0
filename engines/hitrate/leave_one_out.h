// The leave-one-out hit rate of one subset: every subject is classified by
// the two-group linear discriminant rule computed from all other subjects,
// with the covariance sub-matrix inverted once per subset and corrected for
// each subject's removal in closed form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engines/hitrate/group_statistics.h"
#include "engines/hitrate/matrix.h"

namespace engines::hitrate {

// The two sums of a score before they are rounded to single precision: the
// quadratic form Q and the product r.  Kept only for checking that two ways
// of computing a score agree in every bit.
struct ScoreTrace {
  double quadraticForm = 0.0;
  double product = 0.0;
};

// The discriminant score of one subject computed without it, on the k
// components of the subset: x the subject's values (overwritten with its
// deviation from the corrected midpoint), m its group's means, ng its group's
// size, subjectCount all subjects, group 1 or 2, inverse (leading dimension
// ld) the inverse of the pooled covariance sub-matrix, d the mean difference
// and mp the midpoint.  Positive scores point to group one.  When the
// covariance without the subject is singular (den <= 0) there is no score,
// and the result is NaN.  k is at most maximumOrder.
float leaveOneOutScore(double* x, const double* m, int ng, int subjectCount, int group, const double* inverse, int ld,
                       const double* d, const double* mp, int k, ScoreTrace* trace = nullptr);

// Subjects evaluated side by side, each in a lane of its own.
inline constexpr int laneCount = 8;

// Doubles aligned for the vector loads of the side-by-side evaluation.
class AlignedValues {
 public:
  explicit AlignedValues(std::size_t count = 0);
  double* data() { return values_.get(); }
  const double* data() const { return values_.get(); }

 private:
  struct Free {
    void operator()(double* p) const;
  };
  std::unique_ptr<double[], Free> values_;
};

// The subjects rearranged once per run for evaluateSubset.  Each group's
// subjects stand in consecutive slots, padded to whole blocks of laneCount
// with copies of the group's last subject, and are stored variable by
// variable so that one variable of one block is one aligned run of
// laneCount values.  What a subject contributes that does not depend on the
// subset is formed here once, by the same operations as in
// leaveOneOutScore: its deviation e from its group's mean, its deviation
// from the midpoint without it, and the mean difference without it.  Read
// only once prepared, so that threads can share it.
struct HitRateData {
  int predictorCount = 0;
  int subjectCount = 0;  // N
  double cut = 0.0;      // ln(prior two / prior one)
  const TwoGroupStatistics* statistics = nullptr;
  int slots = 0;            // per variable: both groups, padded
  int firstSlot[2] = {};    // per group
  int memberCount[2] = {};  // subjects of the group
  // Subjects per vector instruction: 0 for the widest the processor offers,
  // 2 for 128-bit vectors everywhere.  The results are the same either way.
  int vectorLanes = 0;
  AlignedValues deviation;  // variable i's slot s at (i-1) slots + s
  AlignedValues fromMidpoint;
  AlignedValues difference;
  std::vector<int> storageRow;  // per slot: the subject, 1-based, in the order kept

  const double* deviationOf(int i) const { return deviation.data() + static_cast<std::size_t>(i - 1) * slots; }
  const double* fromMidpointOf(int i) const { return fromMidpoint.data() + static_cast<std::size_t>(i - 1) * slots; }
  const double* differenceOf(int i) const { return difference.data() + static_cast<std::size_t>(i - 1) * slots; }
};

// Both groups must hold at least two subjects.
void prepareHitRate(HitRateData& data, const TwoGroupStatistics& statistics, const TwoGroupSubjects& subjects,
                    double cut);

// The working storage of one subset, reused from subset to subset; one for
// each thread.
struct HitRateWorkspace {
  static constexpr int ld = maximumOrder;
  double covariance[ld * ld] = {};
  double inverse[ld * ld] = {};
  double work[ld * ld] = {};
  double eigenvalues[ld] = {};
};

enum class Evaluation : std::uint8_t {
  counted,
  // No hit counts: the covariance sub-matrix could not be inverted, or some
  // subject's score is undefined (its removal leaves the covariance singular).
  leftOut,
};

// The hits of each group for the subset of the k variables variables[0..k-1]
// (1-based, increasing; k at most maximumOrder).  `scores`, when given,
// receives every subject's score at its place in the order kept minus one,
// and `traces` the sums behind it (both unspecified for a left-out subset).
Evaluation evaluateSubset(const HitRateData& data, HitRateWorkspace& workspace, const int* variables, int k,
                          int hits[2], float* scores = nullptr, ScoreTrace* traces = nullptr);

}  // namespace engines::hitrate
