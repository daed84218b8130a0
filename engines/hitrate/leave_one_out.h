// The leave-one-out hit rate of one subset: every subject is classified by
// the two-group linear discriminant rule computed from all other subjects,
// with the covariance sub-matrix inverted once per subset and corrected for
// each subject's removal in closed form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/hitrate/group_statistics.h"
#include "engines/hitrate/matrix.h"
#include "engines/numeric/aligned_doubles.h"

namespace engines::hitrate {

// How a score is rounded.  `single` is the classic program's: the product
// behind the score and the score itself are 32-bit floats.  `full` keeps
// every step in double precision.  The quadratic form of the correction for
// a subject's removal is a double in both.
enum class ScorePrecision : std::uint8_t { single, full };

// The two sums of a score before they are rounded: the quadratic form Q and
// the product r.  Kept only for checking that two ways of computing a score
// agree in every bit.
struct ScoreTrace {
  double quadraticForm = 0.0;
  double product = 0.0;
};

// The correction for a subject's removal divides by den = 1 - f Q, which is
// the ratio of the determinants of the covariance without the subject and
// with it.  When the subject carries nearly all of some direction's
// variation (an outlier, a record that alone breaks an exact relation) den
// is the difference of two nearly equal numbers and keeps few digits; below
// this the subject's score is computed from the covariance formed without
// it instead (refitScore).
inline constexpr double refitBelow = 1.0 / 64;

// What a subject contributes to its score whatever the subset, per
// variable: its deviation from its group's mean, its deviation from the
// midpoint of the two means without it, and the mean difference without it.
// Formed in long double from the group statistics' small numbers.
void subjectTerms(const TwoGroupStatistics& statistics, const double* x, int group, double* deviation,
                  double* fromMidpoint, double* difference);

// The discriminant score of one subject computed without it, on the k
// components of the subset (k at most maximumOrder): its terms (as
// subjectTerms gives them, in subset order), its group's size ng, all
// subjects, and the inverse of the pooled covariance sub-matrix (leading
// dimension ld).  Positive scores point to group one.  NaN when den is
// below refitBelow: the score is then refitScore's.
double leaveOneOutScore(const double* deviation, const double* fromMidpoint, const double* difference, int ng,
                        int subjectCount, const double* inverse, int ld, int k, ScorePrecision precision,
                        ScoreTrace* trace = nullptr);

// Subjects evaluated side by side, each in a lane of its own.
inline constexpr int laneCount = 8;

// The pooled within-group covariance without one subject, formed from the
// other subjects themselves when a score first needs it, and kept.
class LeftOutCovariances {
 public:
  void reset(int subjects, int predictors);
  // p by p, column-major, divisor N - 2 (as the covariance it corrects).
  const double* of(int row, const TwoGroupStatistics& statistics, const TwoGroupSubjects& subjects) const;

 private:
  int predictors_ = 0;
  std::unique_ptr<std::once_flag[]> once_;
  mutable std::vector<std::vector<double>> matrices_;
};

// The subjects rearranged once per run for evaluateSubset.  Each group's
// subjects stand in consecutive slots, padded to whole blocks of laneCount
// with copies of the group's last subject, and are stored variable by
// variable so that one variable of one block is one aligned run of
// laneCount values.  What a subject contributes that does not depend on the
// subset (subjectTerms) is formed here once.  Read only once prepared (the
// covariances without a subject are formed on first use, safely from any
// thread), so that threads can share it.
struct HitRateData {
  int predictorCount = 0;
  int subjectCount = 0;  // N
  double cut = 0.0;      // ln(prior two / prior one)
  ScorePrecision precision = ScorePrecision::full;
  const TwoGroupStatistics* statistics = nullptr;
  const TwoGroupSubjects* subjects = nullptr;
  int slots = 0;            // per variable: both groups, padded
  int firstSlot[2] = {};    // per group
  int memberCount[2] = {};  // subjects of the group
  // Subjects per vector instruction: 0 for the widest the processor offers,
  // 2 for 128-bit vectors everywhere.  The results are the same either way.
  int vectorLanes = 0;
  numeric::AlignedDoubles deviation;  // variable i's slot s at (i-1) slots + s
  numeric::AlignedDoubles fromMidpoint;
  numeric::AlignedDoubles difference;
  std::vector<int> storageRow;  // per slot: the subject, 1-based, in the order kept
  std::vector<int> slotOfRow;   // [row-1]: its slot
  LeftOutCovariances leftOut;

  const double* deviationOf(int i) const { return deviation.data() + static_cast<std::size_t>(i - 1) * slots; }
  const double* fromMidpointOf(int i) const { return fromMidpoint.data() + static_cast<std::size_t>(i - 1) * slots; }
  const double* differenceOf(int i) const { return difference.data() + static_cast<std::size_t>(i - 1) * slots; }
};

// Both groups must hold at least two subjects.  `statistics` and
// `subjects` must outlive the data.
void prepareHitRate(HitRateData& data, const TwoGroupStatistics& statistics, const TwoGroupSubjects& subjects,
                    double cut, ScorePrecision precision = ScorePrecision::full);

// The score of subject `row` (1-based, in the order kept) for the subset
// of the k variables variables[0..k-1], from the pooled covariance formed
// without it and inverted as the subset's own: false when that covariance
// is singular.
bool refitScore(const HitRateData& data, int row, const int* variables, int k, double* score,
                ScoreTrace* trace = nullptr);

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
                          int hits[2], double* scores = nullptr, ScoreTrace* traces = nullptr);

}  // namespace engines::hitrate
