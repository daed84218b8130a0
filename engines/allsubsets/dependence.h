// When a subset counts as linearly dependent.  The criterion belongs to the
// subset alone: the smallest residual sum of squares of any member given all
// the other members, as a fraction of the member's own (the smallest
// diagonal element of the inverse's reciprocal, on the subset's matrix
// scaled to a unit diagonal), within groups or in total, at or below the
// tolerance.  Neither the order the members were swept in, nor the column
// order of the data, nor the units or origin of the variables enter it; it
// lies within a factor of the subset's size of the smallest eigenvalue of
// that unit-diagonal matrix.
//
// The sweeps give it cheaply almost always.  The member swept last leaves
// its own residual given all the others, the pivot: at or below the
// tolerance, the subset is dependent.  And with R the subset without that
// member and r the pivot's fraction, every member's residual in the subset
// is at least r times its residual in R, so r times a lower bound for R is
// one for the subset: above the tolerance, the subset is not dependent.
// That bound falls with every strongly correlated member; where it falls
// to the tolerance, each member's residual given all the variables (a
// floor, computed once) may still settle it: no subset leaves a member
// less.  Only where none of these does (a nearly dependent set among the
// variables, or the pivot lost in the rounding of a nearly dependent R) is
// the criterion computed from the subset's own matrix, and its value is the
// bound passed on.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/allsubsets/variable_order.h"
#include "engines/sscp/sscp.h"

namespace engines::allsubsets {

enum Side { withinSide = 0, totalSide = 1 };

// What a subset that is not dependent passes on to the subsets built on it
// (one more member, swept last): lower bounds of the criterion, within
// groups and in total, and how far rounding may have moved a successor's
// bound (the members of a nearly dependent subset take part in its
// successors' pivots with large coefficients, whose rounding the bound
// times the pivot's fraction would lose).  The empty set's are 1 and 0.
struct Bounds {
  double bound[2] = {1.0, 1.0};
  double slack[2] = {0.0, 0.0};
};

// The judgement of one subset.
struct Verdict {
  bool dependent = false;
  bool inTotal = false;  // dependent in T as well (U would be 0/0)
  // Dependent by a margin rounding cannot close: every superset is judged
  // dependent too.
  bool clearly = false;
  Bounds bounds;  // when not dependent (slack still to be passed on)
};

// The variables' own sums of squares and the full matrices in the
// enumeration's numbering, for judging subsets.
class DependenceJudge {
 public:
  DependenceJudge() = default;
  // `unit` is the relative rounding of the sweeps whose pivots are judged:
  // that of a double, or of a 32-bit float for sweeps with 32-bit
  // multipliers.
  DependenceJudge(const sscp::SscpMatrices& matrices, const std::vector<int>& original, double tolerance, double unit);

  double tolerance() const { return tolerance_; }
  std::size_t scratchSize() const { return 2 * static_cast<std::size_t>(order_) * (order_ + 1); }

  // The subset whose smallest member k has the pivots wPivot and tPivot (its
  // residuals given the others, within groups and in total), built on a
  // subset that is not dependent and passes on `rest`: true when the bounds
  // settle that it is not dependent, and then its bounds in `within` and
  // `total`.  When false, judge() decides.
  [[gnu::always_inline]] inline bool plainlyIndependent(int k, double wPivot, double tPivot, const Bounds& rest,
                                                        double& within, double& total) const {
    const std::size_t at = static_cast<std::size_t>(k - 1);
    within = wPivot * reciprocal_[withinSide][at] * rest.bound[withinSide] - rest.slack[withinSide];
    total = tPivot * reciprocal_[totalSide][at] * rest.bound[totalSide] - rest.slack[totalSide];
    return within > margin_ && total > margin_;
  }

  // The full judgement of the subset `code` (renumbered) of `size` members,
  // as plainlyIndependent's: a pivot at or below its limit (the member's
  // own residual given the others) makes it dependent, unless rounding may
  // have made it so; bounds above the tolerance make it independent;
  // otherwise the criterion is computed from the subset's matrix.
  // `scratch` holds at least scratchSize() values.
  Verdict judge(std::uint64_t code, int size, int k, double wPivot, double tPivot, const Bounds& rest,
                double* scratch) const;

  // What the subset of `size` members with these bounds passes on.
  // The slack is 4 u s (bound + s^2), s one more than the size, u the unit
  // of rounding: the two weights of each size are computed once.
  void passOn(Bounds& b, int size) const {
    const std::size_t at = static_cast<std::size_t>(size);
    b.slack[withinSide] = slackWeight_[at] * b.bound[withinSide] + slackFloor_[at];
    b.slack[totalSide] = slackWeight_[at] * b.bound[totalSide] + slackFloor_[at];
  }

 private:
  // The criterion of the subset `code` on one side, from its matrix.
  double smallestResidual(int side, std::uint64_t code, double* scratch) const;
  // The smallest of its members' floors on one side (or of all the
  // variables', when that is above the tolerance).
  double memberFloor(int side, std::uint64_t code) const;

  int order_ = 0;
  double tolerance_ = 0.0;
  double margin_ = 0.0;                 // the tolerance and a little: a criterion above it is clear of the tolerance
  std::vector<double> slackWeight_;     // by size: 4 u s
  std::vector<double> slackFloor_;      // by size: 4 u s^3
  std::vector<double> matrix_[2];       // P x P, renumbered, (a, b) at (a-1) P + b - 1
  std::vector<double> limit_[2];        // tolerance times the own sum of squares; infinite without variation
  std::vector<double> clear_[2];        // a pivot at or below: dependent by a wide margin
  std::vector<double> reciprocal_[2];   // 1 / the own sum of squares
  std::vector<double> floor_[2];        // below each variable's residual given all the others, as a fraction; or 0
  double lowestFloor_[2] = {0.0, 0.0};  // the lowest of them
};

}  // namespace engines::allsubsets
