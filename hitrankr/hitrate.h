// The leave-one-out hit rate of one subset: every subject is classified by
// the two-group linear discriminant rule computed from all other subjects,
// with the covariance sub-matrix inverted once per subset and corrected for
// each subject's removal in closed form.
#pragma once

#include <cstdint>

#include "hitrankr/enumeration.h"
#include "hitrankr/matrix.h"
#include "hitrankr/settings.h"
#include "hitrankr/subjects.h"

namespace hitrankr {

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
// size, subjectCount all subjects, group 1 or 2, inverse the inverse of the
// pooled covariance sub-matrix, d the mean difference and mp the midpoint.
// Positive scores point to group one.  When the covariance without the
// subject is singular (den <= 0) there is no score, and the result is NaN.
float leaveOneOutScore(Vector15& x, const Vector15& m, std::int16_t ng, std::int16_t subjectCount, int group,
                       const Matrix15& inverse, const Vector15& d, const Vector15& mp, std::int16_t k,
                       ScoreTrace* trace = nullptr);

// Subjects evaluated side by side, each in a lane of its own.
inline constexpr int laneCount = 8;
inline constexpr int slotCapacity = subjectCapacity + 2 * laneCount;

// The subjects rearranged once per run for evaluateSubset.  Each group's
// subjects stand in consecutive slots, padded to whole blocks of laneCount
// with copies of the group's last subject, and are stored variable by
// variable so that one variable of one block is one aligned run of
// laneCount values.  What a subject contributes that does not depend on the
// subset is formed here once, by the same operations as in
// leaveOneOutScore: its deviation e from its group's mean, its deviation
// from the midpoint without it, and the mean difference without it.  Also
// the working storage of one subset, reused from subset to subset.
struct HitRateContext {
  int predictorCount = 0;
  int subjectCount = 0;  // N
  double cut = 0.0;      // ln(prior two / prior one)
  const GroupStatistics* statistics = nullptr;
  int firstSlot[2] = {};    // per group
  int memberCount[2] = {};  // subjects of the group in the table
  // Subjects per vector instruction: 0 for the widest the processor offers,
  // 2 for 128-bit vectors everywhere.  The results are the same either way.
  int vectorLanes = 0;
  alignas(64) double deviation[maximumPredictors][slotCapacity] = {};
  alignas(64) double fromMidpoint[maximumPredictors][slotCapacity] = {};
  alignas(64) double difference[maximumPredictors][slotCapacity] = {};
  std::int16_t storageRow[slotCapacity] = {};  // row of the SubjectTable, 1-based
  Matrix15 covariance = {};
  Matrix15 inverse = {};
  Matrix15 work = {};
  Vector15 eigenvalues = {};
};

void prepareHitRate(HitRateContext& context, const RunSettings& settings, const GroupStatistics& statistics,
                    const SubjectTable& subjects);

enum class Evaluation : std::uint8_t {
  counted,
  // No hit counts: the covariance sub-matrix could not be inverted, or some
  // subject's score is undefined (its removal leaves the covariance singular).
  leftOut,
};

// Fills the record (indices, size, hits of group one and two, total) for the
// subset whose membership flags are membership[0..p-1].  A left-out subset
// gets its indices and size and zero hits.  `scores`, when given, receives
// every subject's score at its table row minus one, and `traces` the sums
// behind it (both unspecified for a left-out subset).
Evaluation evaluateSubset(HitRateContext& context, const bool* membership, SubsetRecord& record,
                          float* scores = nullptr, ScoreTrace* traces = nullptr);

}  // namespace hitrankr
