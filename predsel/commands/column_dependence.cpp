/*
 * Finds the variables that are constant or depend linearly on earlier ones, and words a notice for
 * each. The two constancy scans read the data itself; their flags can go into a DependenceInput
 * beside the within-groups matrix. dependentVariables walks the variables in file order, using
 * Sweep to hold the regression on those accepted so far, and dependenceNotices turns its findings
 * into text.
 */
#include "predsel/commands/column_dependence.h"

#include <cmath>

#include "predsel/command_error.h"
#include "predsel/input/data_notices.h"

namespace predsel {
namespace {

// A regression weight below this, on the variables' own scales, is
// rounding, not a part of the combination.
constexpr double negligibleWeight = 1e-6;

// Flags taken from the data win over the test on the matrix, where rounding can leave a constant
// column a tiny nonzero sum of squares.
bool flagged(const std::vector<char>& flags, int v, bool otherwise) {
  return flags.empty() ? otherwise : flags[static_cast<std::size_t>(v)] != 0;
}

// W scaled to a unit diagonal (its constant variables left as they are),
// swept variable by variable in file order (Goodnight's sweep): after the
// variables of S are swept, column j outside S holds the weights of j
// regressed on S above the diagonal and its residual share on it.
class Sweep {
 public:
  // Element i, j becomes W(i,j) / sqrt(W(i,i) W(j,j)). With W(0,0) = 4, W(1,1) = 9 and W(0,1) = 2
  // it is 2 / 6 = 0.333, and once variable 0 is swept, variable 1 keeps 1 - 0.111 = 0.889. A zero
  // diagonal keeps scale 1, which avoids a division by zero.
  Sweep(const DependenceInput& input) : n_(input.n), a_(static_cast<std::size_t>(n_) * n_) {
    std::vector<long double> scale(static_cast<std::size_t>(n_), 1.0L);
    for (int v = 0; v < n_; ++v)
      if (diagonal(input, v) > 0) scale[v] = 1.0L / std::sqrt(static_cast<long double>(diagonal(input, v)));
    for (int j = 0; j < n_; ++j)
      for (int i = 0; i < n_; ++i) at(i, j) = input.within[i + static_cast<std::size_t>(j) * n_] * scale[i] * scale[j];
  }
  long double residual(int v) const { return at(v, v); }
  long double weight(int of, int v) const { return at(of, v); }
  // The pivot must not be zero; dependentVariables sweeps only on a residual above the tolerance.
  // The order matters: the other elements need row and column k as they were, so these are divided
  // afterwards and the pivot is replaced last.
  void sweepOn(int k) {
    const long double d = at(k, k);
    for (int i = 0; i < n_; ++i)
      for (int j = 0; j < n_; ++j)
        if (i != k && j != k) at(i, j) -= at(i, k) * at(k, j) / d;
    for (int i = 0; i < n_; ++i)
      if (i != k) {
        at(i, k) /= d;
        at(k, i) /= d;
      }
    at(k, k) = -1.0L / d;
  }

 private:
  static double diagonal(const DependenceInput& input, int v) {
    // Steps of n + 1 run down the diagonal: with n = 3, variable 1 is element 4.
    return input.within[v * (static_cast<std::size_t>(input.n) + 1)];
  }
  long double& at(int i, int j) { return a_[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n_]; }
  long double at(int i, int j) const { return a_[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n_]; }
  int n_;
  std::vector<long double> a_;
};

// Gives "a", "a and b" or "a, b and c", each name quoted.
std::string namesOf(const std::vector<std::size_t>& variables, const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t k = 0; k < variables.size(); ++k)
    text += (k == 0 ? "" : k + 1 == variables.size() ? " and " : ", ") + quoted(names[variables[k]]);
  return text;
}

}  // namespace

std::vector<char> constantThroughout(const GroupedData& data) {
  std::vector<char> constant(data.variableCount());
  for (std::size_t v = 0; v < data.variableCount(); ++v) constant[v] = data.varies(v) ? 0 : 1;
  return constant;
}

std::vector<char> constantWithinGroups(const GroupedData& data) {
  std::vector<char> constant(data.variableCount(), 1);
  // The record count, which is no valid index, marks a group not yet met.
  std::vector<std::size_t> first(data.groupCount(), data.recordCount());  // each group's first record
  for (std::size_t i = 0; i < data.recordCount(); ++i) {
    std::size_t& f = first[static_cast<std::size_t>(data.group[i])];
    if (f == data.recordCount()) f = i;
    // Values are compared exactly with the group's first record. A group of one record therefore
    // never clears a flag.
    for (std::size_t v = 0; v < data.variableCount(); ++v)
      if (data.value(i, v) != data.value(f, v)) constant[v] = 0;
  }
  return constant;
}

// The tests run from the narrowest case to the widest, since a variable constant throughout is
// also constant within groups. Only variables that pass all three are swept, so a combination
// names none but those: for x, y and x + y, the third is reported as a combination of the first
// two.
std::vector<DependentVariable> dependentVariables(const DependenceInput& input) {
  std::vector<DependentVariable> dependent;
  Sweep sweep(input);
  std::vector<std::size_t> swept;
  for (int v = 0; v < input.n; ++v) {
    const double w = input.within[v * (static_cast<std::size_t>(input.n) + 1)];
    // Without T, a variable with no within-groups variation counts as constant throughout unless
    // the flags say otherwise.
    const double t = input.total == nullptr ? w : input.total[v * (static_cast<std::size_t>(input.n) + 1)];
    const auto variable = static_cast<std::size_t>(v);
    if (flagged(input.constantOverall, v, t == 0)) {
      dependent.push_back({DependentVariable::Kind::constant, variable, {}});
    } else if (flagged(input.constantWithinGroups, v, w == 0)) {
      dependent.push_back({DependentVariable::Kind::constantWithinGroups, variable, {}});
    } else if (!(sweep.residual(v) > input.tolerance)) {
      DependentVariable d{DependentVariable::Kind::combination, variable, {}};
      for (const std::size_t j : swept)
        if (std::fabs(sweep.weight(static_cast<int>(j), v)) > negligibleWeight) d.of.push_back(j);
      dependent.push_back(d);
    } else {
      sweep.sweepOn(v);
      swept.push_back(variable);
    }
  }
  return dependent;
}

// The caller supplies what follows from each kind. For a combination, leaving out one of the
// variables named would do as well, hence the extra ending.
std::vector<std::string> dependenceNotices(const std::vector<DependentVariable>& dependent,
                                           const std::vector<std::string>& names,
                                           const DependenceConsequences& consequences) {
  std::vector<std::string> notices;
  for (const DependentVariable& d : dependent) {
    const std::string column = "column " + quoted(names[d.variable]);
    const std::string leaveOut = "; " + leaveOutHint(names[d.variable]);
    switch (d.kind) {
      case DependentVariable::Kind::constant:
        notices.push_back(column + " holds one value in every record: " + consequences.constant + leaveOut);
        break;
      case DependentVariable::Kind::constantWithinGroups:
        notices.push_back(column + " holds one value in each group: " + consequences.constantWithinGroups + leaveOut);
        break;
      case DependentVariable::Kind::combination:
        notices.push_back(column + " is a linear combination of " + namesOf(d.of, names) +
                          " within the groups: " + consequences.combination + leaveOut + ", or one of them");
        break;
    }
  }
  return notices;
}

}  // namespace predsel
