// The U ratio of one subset exactly as the all-subsets enumeration gives it
// (bit for bit), and whether the enumeration finds the subset singular, for
// searches that visit few subsets and must list the enumeration's own
// numbers.  The enumeration sweeps the members out one by one, the largest
// (renumbered, forced variables last) first; each sweep adjusts every
// variable below the member, but an entry of the adjusted matrices depends
// only on the entries of its own two variables and the member's, so the same
// sweeps restricted to the members give the same bits at a cost of the
// subset's size cubed.  Prepared once; `evaluate` allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engines/allsubsets/all_subsets.h"
#include "engines/allsubsets/dependence.h"
#include "engines/sscp/sscp.h"

namespace engines::bound {

struct ExactOutcome {
  std::optional<double> ratio;  // no value: the enumeration finds the subset singular
  // Singular by a wide margin, or a variable without variation: a superset's
  // criterion is no larger, so the enumeration finds every superset
  // singular as well.
  bool clearlySingular = false;
  bool inTotal = false;  // singular in T as well (U would be 0/0)
};

class ExactRatio {
 public:
  ExactRatio(const sscp::SscpMatrices& matrices, const allsubsets::RankingOptions& options);

  // The subset `code` (bit v-1 for variable v), which holds the forced
  // variables.
  ExactOutcome evaluate(std::uint64_t code);

 private:
  // The judge's verdict on the members swept so far, `chain`, which the
  // bounds did not settle; the same every time for the same chain.
  allsubsets::Verdict judgedOnce(std::uint64_t chain, int size, int k, double wPivot, double tPivot,
                                 const allsubsets::Bounds& rest);

  int order_ = 0;
  std::vector<int> renumbered_;         // [v-1]: the number the enumeration gives variable v (free first, forced last)
  std::vector<int> original_;           // [k-1]: the variable renumbered k
  std::vector<double> within_, total_;  // P x P, renumbered and equilibrated, as the enumeration sweeps them
  allsubsets::DependenceJudge judge_;
  // Scratch: the members, largest renumbered first, and their adjusted
  // matrices (row a holds the entries of member a with the members after it).
  std::vector<int> members_;
  std::vector<double> w_, t_, rW_, rT_;
  std::vector<double> scratch_;
  // The verdicts the bounds did not settle, by the renumbered code of the
  // members swept so far (the sets evaluated share their first members): a
  // table of fixed size, a new verdict taking the place of the one its code
  // hashes to.
  struct Judged {
    std::uint64_t chain = 0;  // 0: empty
    allsubsets::Verdict verdict;
  };
  static constexpr int judgedBits = 12;
  std::vector<Judged> judged_;
};

}  // namespace engines::bound
