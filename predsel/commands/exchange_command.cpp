#include "predsel/commands/exchange_command.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "about/about.h"
#include "engines/bound/bound.h"
#include "engines/exchange/definiteness.h"
#include "engines/exchange/exchange_search.h"
#include "engines/exchange/f_probability.h"
#include "predsel/command_error.h"
#include "predsel/commands/column_dependence.h"
#include "predsel/commands/command_support.h"
#include "predsel/commands/f_distribution.h"
#include "predsel/commands/printed_digits.h"
#include "predsel/commands/sscp_of_data.h"
#include "predsel/input/column_names.h"
#include "predsel/input/data_loading.h"
#include "predsel/input/data_notices.h"
#include "predsel/input/matrix_file.h"
#include "predsel/output/notices.h"
#include "predsel/output/output_file.h"
#include "predsel/output/text_table.h"
#include "predsel/pictures/plot_search.h"

namespace predsel {

namespace {

// The exchange search of up to this many variables takes seconds.
constexpr int largestSearch = 200;

// E and T = E + H of n variables (column-major, n by n), the matrices the
// search works on, and what they came from.
struct Problem {
  std::vector<std::string> names;
  std::vector<double> error, total;  // E and T
  int errorDf = 0, hypothesisDf = 0;
  // From raw data, which variables are constant within groups or
  // throughout (matrices read from files cannot say).
  std::vector<char> constantWithinGroups, constantOverall;
  std::string summary;            // the opening lines of the report
  std::string pictureLine;        // the first line of a picture's title
  nlohmann::ordered_json source;  // the same for the JSON document
  int n() const { return static_cast<int>(names.size()); }
};

// Matrices read from files must be symmetric to rounding; they are then
// made exactly symmetric, since the search reads either triangle.
void symmetrize(std::vector<double>& m, int n, const std::string& which, const std::vector<std::string>& names) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < j; ++i) {
      double& a = m[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * n];
      double& b = m[static_cast<std::size_t>(j) + static_cast<std::size_t>(i) * n];
      const double scale =
          std::sqrt(std::fabs(m[static_cast<std::size_t>(i) * (n + 1)] * m[static_cast<std::size_t>(j) * (n + 1)]));
      if (!(std::fabs(a - b) <= 1e-10 * scale))
        throw CommandError::failed("the " + which + " matrix is not symmetric: row " + predsel::quoted(names[i]) +
                                   ", column " + predsel::quoted(names[j]) + " differs from row " +
                                   predsel::quoted(names[j]) + ", column " + predsel::quoted(names[i]));
      a = b = (a + b) / 2;
    }
}

Problem fromMatrices(const ExchangeRequest& r) {
  if (r.errorMatrix.empty() || r.hypothesisMatrix.empty())
    throw CommandError::usage("give both --error-matrix and --hypothesis-matrix");
  if (r.errorDf <= 0 || r.hypothesisDf <= 0)
    throw CommandError::usage("with the matrices, give their degrees of freedom: --error-df and --hypothesis-df");
  if (!r.data.file.empty() || !r.data.groupColumn.empty() || !r.data.variables.empty())
    throw CommandError::usage("give either a data file with --group, or the two matrices, not both");
  std::optional<Delimiter> delimiter;
  if (!r.data.delimiter.empty()) delimiter = delimiterFromName(r.data.delimiter);
  const SquareMatrix e = readMatrixFile(r.errorMatrix, delimiter);
  const SquareMatrix h = readMatrixFile(r.hypothesisMatrix, delimiter);
  checkSameVariables(e, h);
  Problem problem;
  problem.names = e.names;
  problem.error = e.values;
  std::vector<double> hypothesis = h.values;
  problem.errorDf = r.errorDf;
  problem.hypothesisDf = r.hypothesisDf;
  symmetrize(problem.error, problem.n(), "error", problem.names);
  symmetrize(hypothesis, problem.n(), "hypothesis", problem.names);
  // Dependences are normal (H has rank at most its degrees of freedom, and
  // the search skips variables dependent in E); a negative eigenvalue is not.
  for (const auto& [matrix, which] : {std::pair{&problem.error, "error"}, std::pair{&hypothesis, "hypothesis"}})
    if (!engines::exchange::isPositiveSemiDefinite(matrix->data(), problem.n(), problem.n()))
      throw CommandError::failed(
          std::string("the ") + which +
          " matrix has a negative eigenvalue: it is not a matrix of sums of squares and products");
  problem.total.resize(problem.error.size());
  for (std::size_t k = 0; k < problem.total.size(); ++k) {
    problem.total[k] = problem.error[k] + hypothesis[k];
    if (!std::isfinite(problem.total[k]))
      throw CommandError::failed("error + hypothesis leaves the range of 64-bit numbers");
  }
  std::vector<int> all;
  for (int v = 1; v <= problem.n(); ++v) all.push_back(v);
  problem.summary = "Matrices: error " + printable(e.source) + ", hypothesis " + printable(h.source) + "\n" +
                    "Variables (" + std::to_string(problem.n()) + "): " + namedVariables(problem.names, all) + "\n";
  problem.source = {{"error_matrix", e.source}, {"hypothesis_matrix", h.source}, {"variables", problem.names}};
  problem.pictureLine = "Matrices: error " + e.source + ", hypothesis " + h.source;
  return problem;
}

Problem fromData(const ExchangeRequest& r, LoadedData& loaded) {
  if (r.data.file.empty() || r.data.groupColumn.empty())
    throw CommandError::usage("give a data file and its group column (--group), or the two matrices");
  if (r.errorDf != 0 || r.hypothesisDf != 0)
    throw CommandError::usage("the degrees of freedom go with the matrices; from data they are N - g and g - 1");
  loaded = loadData(r.data);
  const GroupedData& d = loaded.data;
  writeNotices(dataNotices(d));
  if (d.groupCount() < 2)
    throw CommandError::usage("Wilks' lambda needs at least two groups, and " + predsel::quoted(d.groupColumn) +
                              " has " + std::to_string(d.groupCount()) + " (" + shortListing(d.groupLabels) + ")");
  writeNotices(singleRecordGroups(d));
  const engines::sscp::SscpMatrices m = sscpOf(d);
  Problem problem;
  problem.names = d.variables;
  problem.constantWithinGroups = m.constantWithinGroups;
  problem.constantOverall = m.constantOverall;
  const int n = problem.n();
  problem.error.resize(static_cast<std::size_t>(n) * n);
  problem.total.resize(static_cast<std::size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) {
      const std::size_t at = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n;
      problem.error[at] = m.within(i, j);
      problem.total[at] = m.total(i, j);
    }
  problem.errorDf = static_cast<int>(d.recordCount() - d.groupCount());
  problem.hypothesisDf = static_cast<int>(d.groupCount()) - 1;
  problem.summary = dataSummary(loaded);
  problem.source = dataJson(loaded);
  problem.pictureLine = pictureDataLine(loaded);
  return problem;
}

DependenceInput dependenceInput(const Problem& problem) {
  DependenceInput input;
  input.n = problem.n();
  input.within = problem.error.data();
  input.total = problem.total.data();
  input.constantWithinGroups = problem.constantWithinGroups;
  input.constantOverall = problem.constantOverall;
  input.tolerance = engines::exchange::dependenceTolerance;
  return input;
}

// One converged subset as the search reported it.
struct Block {
  std::vector<int> members;  // in the search's order
  int size = 0;
  double lambda = 0, f = 0, df1 = 0, df2 = 0;
  // No variable outside the subset could enter it (each depends linearly
  // on it): there is no F ratio for entering one, nor its probability.
  bool candidateLeft = true;
  double pExact = 0;
  float pApproximation = 0;  // the classic program's, a 32-bit float
  int without = 0;           // the member of the best subset left out, for an alternative
  // The variable F is about, the best that could enter (0: none), and the
  // textbook F for entering it: the same partial lambda on one error degree
  // of freedom fewer, df2 - 1 = errorDf - k (none when that is 0).
  int next = 0;
  bool toEnter = false;
  double fToEnter = 0, df2ToEnter = 0, pToEnter = 0;
  // The size's exchanges came back to a subset met before; the subset of
  // the lowest lambda met is this one.
  bool settledByCycle = false;
};

// The F-to-enter of the next variable from the classic ratio on the same
// partial lambda m: F = (1 - m) df2 / (df1 m), so on df2 - 1 it is
// F (df2 - 1) / df2.
void addFToEnter(Block& b) {
  b.df2ToEnter = b.df2 - 1;
  b.toEnter = b.next > 0 && b.df2ToEnter >= 1;
  if (!b.toEnter) return;
  b.fToEnter = static_cast<double>(static_cast<long double>(b.f) * b.df2ToEnter / b.df2);
  b.pToEnter = fTailProbability(b.fToEnter, b.df1, b.df2ToEnter);
}

class Recorder final : public engines::exchange::SubsetReport {
 public:
  explicit Recorder(const engines::exchange::SearchWork& work) : work_(work) {}
  std::vector<Block> blocks;
  void subset(const int* order, int k, double lambda, double f, double df1, double df2, bool candidateLeft,
              int next) override {
    Block b;
    b.next = next;
    b.settledByCycle = work_.settledByCycle;
    b.members.assign(order, order + k);
    b.size = k;
    b.lambda = lambda;
    b.f = f;
    b.df1 = df1;
    b.df2 = df2;
    b.candidateLeft = candidateLeft;
    b.pExact = fTailProbability(f, df1, df2);
    b.pApproximation = engines::exchange::fRatioTailProbability(f, df1, df2);
    addFToEnter(b);
    blocks.push_back(b);
  }

 private:
  const engines::exchange::SearchWork& work_;
};

// The exact best subset of each size, by branch and bound on W = E and
// T = E + H.
struct ExactBest {
  int size = 0;
  std::vector<int> members;  // increasing; empty when no subset has a lambda below 1
  double lambda = 1;
  bool foundByExchange = false;
};

std::vector<ExactBest> exactBest(const Problem& problem, int minSize, int maxSize, int threads) {
  const int n = problem.n();
  engines::sscp::SscpMatrices matrices;
  matrices.within = engines::sscp::PackedSymmetric(n);
  matrices.total = engines::sscp::PackedSymmetric(n);
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) {
      const std::size_t at = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * n;
      matrices.within(i, j) = problem.error[at];
      matrices.total(i, j) = problem.total[at];
    }
  matrices.constantWithinGroups = problem.constantWithinGroups;
  matrices.constantOverall = problem.constantOverall;
  matrices.constantWithinGroups.resize(static_cast<std::size_t>(n), 0);
  matrices.constantOverall.resize(static_cast<std::size_t>(n), 0);
  engines::allsubsets::RankingOptions options;
  options.bestPerSize = 1;
  options.minSize = minSize;
  options.maxSize = maxSize;
  options.dependenceTolerance = dependenceTolerance;
  options.threads = threads;
  const engines::allsubsets::Ranking<double> ranking = engines::bound::rankByBound(matrices, options);
  std::vector<ExactBest> best;
  for (int s = minSize; s <= maxSize; ++s) {
    ExactBest b;
    b.size = s;
    const auto& list = ranking.bySize[static_cast<std::size_t>(s - 1)];
    if (!list.empty()) {
      b.members = membersOf(list.front().code);
      b.lambda = list.front().u;
    }
    best.push_back(b);
  }
  return best;
}

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The F ratio and its probabilities as the text report and the CSV give
// them: F is infinite when the next variable leaves no error variance at
// all, and all three are `none` when no variable is left to enter.
struct FColumns {
  std::string f, p, pApproximation;
};
FColumns fColumns(const Block& b, const std::string& infinite, const std::string& none) {
  if (!b.candidateLeft) return {none, none, none};
  return {std::isfinite(b.f) ? shortest(b.f) : infinite, shortest(b.pExact), shortest(b.pApproximation)};
}

// The next variable and its F-to-enter as the text report and the CSV give
// them, with the same words for an infinite F and for none.
struct EnterColumns {
  std::string next, f, df1, df2, p;
};
EnterColumns enterColumns(const Block& b, const std::vector<std::string>& names, const std::string& infinite,
                          const std::string& none) {
  EnterColumns c{none, none, none, none, none};
  if (b.next > 0) c.next = names[static_cast<std::size_t>(b.next - 1)];
  if (!b.toEnter) return c;
  c.f = std::isfinite(b.fToEnter) ? shortest(b.fToEnter) : infinite;
  c.df1 = shortest(b.df1);
  c.df2 = shortest(b.df2ToEnter);
  c.p = shortest(b.pToEnter);
  return c;
}

// How far F may be from the exact F of its subset and next variable: the
// rounding of the residuals it is formed from, by the condition of the
// subset with the next variable.
double fRatioErrorOf(const Problem& problem, const Block& b) {
  std::vector<int> members = b.members;
  if (b.next > 0) members.push_back(b.next);
  const int n = problem.n();
  return fRatioError(static_cast<int>(members.size()), unitInverseTrace(problem.error.data(), n, members),
                     unitInverseTrace(problem.total.data(), n, members), b.f, b.df1, b.df2);
}

// The same with the digits that hold, for the text report; the
// approximation is a 32-bit float of the classic program's, shown whole.
FColumns heldFColumns(const Problem& problem, const Block& b) {
  if (!b.candidateLeft) return {"none", "none", "none"};
  if (!std::isfinite(b.f)) return {"infinite", shortest(b.pExact), shortest(b.pApproximation)};
  const double fError = fRatioErrorOf(problem, b);
  return {heldDigits(b.f, fError), heldDigits(b.pExact, tailProbabilityError(b.f, b.df1, b.df2, fError)),
          shortest(b.pApproximation)};
}

// The F-to-enter with the digits that hold: F scaled by (df2 - 1) / df2,
// so its error is scaled alike.
EnterColumns heldEnterColumns(const Problem& problem, const Block& b) {
  EnterColumns c = enterColumns(b, problem.names, "infinite", "none");
  if (!b.toEnter || !std::isfinite(b.fToEnter)) return c;
  const double error = fRatioErrorOf(problem, b) * b.df2ToEnter / b.df2;
  c.f = heldDigits(b.fToEnter, error);
  c.p = heldDigits(b.pToEnter, tailProbabilityError(b.fToEnter, b.df1, b.df2ToEnter, error));
  return c;
}

// Lambda of a subset with the digits that hold.
std::string heldLambda(const Problem& problem, const std::vector<int>& members, double lambda) {
  const int n = problem.n();
  return heldDigits(lambda,
                    lambdaError(static_cast<int>(members.size()), unitInverseTrace(problem.error.data(), n, members),
                                unitInverseTrace(problem.total.data(), n, members)));
}

struct ExchangeResult {
  Problem problem;
  int minSize = 1, maxSize = 1;
  std::vector<Block> blocks;
  std::vector<ExactBest> exact;  // with --exact
  std::vector<int> leftOut;      // variables without error variance, left out of the search
  engines::exchange::SearchEnd end = engines::exchange::SearchEnd::normal;
};

std::string endNote(engines::exchange::SearchEnd end) {
  switch (end) {
    case engines::exchange::SearchEnd::normal: return "";
    case engines::exchange::SearchEnd::redundant:
      return "The remaining variables are redundant: none lowers lambda by 0.01 % or more.\n";
    case engines::exchange::SearchEnd::errorNotPositiveDefinite:
      return "The search stopped: the error matrix is not positive definite.\n";
    case engines::exchange::SearchEnd::totalNotPositiveDefinite:
      return "The search stopped: the total matrix (error + hypothesis) is not positive definite.\n";
  }
  return "";
}

// The variables left out for having no error variance, one line each.
std::string leftOutNote(const ExchangeResult& r) {
  std::string text;
  for (const int v : r.leftOut)
    text += "Left out: " + predsel::quoted(r.problem.names[static_cast<std::size_t>(v - 1)]) +
            " has no variation within groups (its error variance is 0), so every subset holding it would have a "
            "lambda of 0\n";
  return text;
}

// The sizes whose exchanges came back to a subset met before, one line each.
std::string cycleNote(const ExchangeResult& r) {
  std::string text;
  for (const Block& b : r.blocks)
    if (b.settledByCycle)
      text += "Size " + std::to_string(b.size) +
              (b.without > 0 ? " without " + r.problem.names[static_cast<std::size_t>(b.without - 1)] : "") +
              ": the exchanges came back to a subset met before (its lambda ties another's to rounding); the subset "
              "of the lowest lambda met is reported\n";
  return text;
}

std::string textReport(const ExchangeResult& r) {
  const std::vector<std::string>& names = r.problem.names;
  std::string text = about::versionLine("predsel") +
                     ": best subsets by Wilks' lambda, by forward addition and one-for-one exchanges\n\n" +
                     r.problem.summary;
  text += "Degrees of freedom: error " + std::to_string(r.problem.errorDf) + ", hypothesis " +
          std::to_string(r.problem.hypothesisDf) + "\n";
  text += "Sizes: " + std::to_string(r.minSize) + " to " + std::to_string(r.maxSize) + "\n";
  text += leftOutNote(r) + "\n";
  text +=
      "Each subset no one-for-one exchange improves; F is the adjusted F ratio for entering the best variable left, "
      "p the probability of a greater one (exact, and by the normal approximation of the classic program)\n";
  text +=
      "next is that variable; F-to-enter is the textbook F for entering it, the same partial lambda on df1 and "
      "df2 - 1 = error - size degrees of freedom: both test what it adds to the subset, not the subset\n";
  TextTable table(
      {"size", "lambda", "F", "df1", "df2", "p", "p approx.", "next", "F-to-enter", "df", "p-to-enter", "variables"});
  for (const Block& b : r.blocks) {
    std::string variables = namedVariables(names, sorted(b.members));
    if (b.without > 0) variables += "  [without " + printable(names[static_cast<std::size_t>(b.without - 1)]) + "]";
    const FColumns f = heldFColumns(r.problem, b);
    std::vector<std::string> row = {
        std::to_string(b.size), heldLambda(r.problem, b.members, b.lambda), f.f, shortest(b.df1), shortest(b.df2), f.p,
        f.pApproximation};
    const EnterColumns enter = heldEnterColumns(r.problem, b);
    row.insert(row.end(), {enter.next, enter.f, b.toEnter ? enter.df1 + ", " + enter.df2 : "none", enter.p});
    row.push_back(variables);
    table.add(row);
  }
  text += table.render();
  text +=
      "The p values follow a selection: the search chose each subset, and its next variable as the best of those "
      "left, on these data; no p value is a test of the chosen subset, and each overstates the evidence for its next "
      "variable\n";
  if (const std::string note = cycleNote(r); !note.empty()) text += "\n" + note;
  if (!r.exact.empty()) {
    // Sizes where no subset has a lambda below 1 have no best subset to
    // find, and sizes the exchange search did not report are not counted.
    std::size_t found = 0, sizes = 0;
    TextTable exact({"size", "lambda", "exchange", "variables"});
    for (const ExactBest& b : r.exact) {
      if (b.members.empty()) {
        exact.add({std::to_string(b.size), "", "", "no subset has a lambda below 1"});
        continue;
      }
      const bool reported = std::any_of(r.blocks.begin(), r.blocks.end(),
                                        [&](const Block& block) { return block.size == b.size && block.without == 0; });
      sizes += reported ? 1 : 0;
      found += b.foundByExchange ? 1 : 0;
      exact.add({std::to_string(b.size), heldLambda(r.problem, b.members, b.lambda),
                 !reported           ? "not reached"
                 : b.foundByExchange ? "found"
                                     : "missed",
                 namedVariables(names, b.members)});
    }
    text +=
        "\nThe exact best subset of each size (branch and bound): " +
        (sizes == 0 ? std::string("no size has one")
                    : "the exchange search found it at " + std::to_string(found) + " of " + counted(sizes, "size")) +
        "\n" + exact.render();
  }
  const std::string note = endNote(r.end);
  if (!note.empty()) text += "\n" + note;
  return text;
}

std::string csvTable(const ExchangeResult& r) {
  std::string text =
      "table,rank,size,variables,lambda,f_ratio,df1,df2,p_value,p_approximation,without,next_variable,f_to_enter,"
      "f_to_enter_df1,f_to_enter_df2,f_to_enter_p\n";
  int rank = 0, lastSize = 0;
  for (const Block& b : r.blocks) {
    rank = b.size == lastSize ? rank + 1 : 1;
    lastSize = b.size;
    const FColumns f = fColumns(b, "inf", "");
    text += "size," + std::to_string(rank) + "," + std::to_string(b.size) + "," +
            csvField(joinedNames(r.problem.names, sorted(b.members))) + "," + shortest(b.lambda) + "," + f.f + "," +
            shortest(b.df1) + "," + shortest(b.df2) + "," + f.p + "," + f.pApproximation + "," +
            (b.without > 0 ? csvField(r.problem.names[static_cast<std::size_t>(b.without - 1)]) : "");
    const EnterColumns enter = enterColumns(b, r.problem.names, "inf", "");
    text += "," + csvField(enter.next) + "," + enter.f + "," + enter.df1 + "," + enter.df2 + "," + enter.p + "\n";
  }
  for (const ExactBest& b : r.exact)
    if (!b.members.empty())
      text += "exact,1," + std::to_string(b.size) + "," + csvField(joinedNames(r.problem.names, b.members)) + "," +
              shortest(b.lambda) + ",,,,,,,,,,,\n";
  return text;
}

std::string jsonDocument(const ExchangeResult& r) {
  nlohmann::ordered_json doc = jsonDocumentHead("exchange", r.problem.source);
  doc["error_df"] = r.problem.errorDf;
  doc["hypothesis_df"] = r.problem.hypothesisDf;
  doc["min_size"] = r.minSize;
  doc["max_size"] = r.maxSize;
  doc["end"] = r.end == engines::exchange::SearchEnd::normal      ? "normal"
               : r.end == engines::exchange::SearchEnd::redundant ? "redundant"
                                                                  : "not positive definite";
  doc["left_out"] = namesJson(r.problem.names, r.leftOut);
  doc["subsets"] = nlohmann::ordered_json::array();
  int rank = 0, lastSize = 0;
  for (const Block& b : r.blocks) {
    rank = b.size == lastSize ? rank + 1 : 1;
    lastSize = b.size;
    nlohmann::ordered_json e;
    e["table"] = "size";
    e["rank"] = rank;
    e["size"] = b.size;
    e["variables"] = namesJson(r.problem.names, sorted(b.members));
    e["search_order"] = namesJson(r.problem.names, b.members);
    e["lambda"] = b.lambda;
    const nlohmann::ordered_json none;
    e["f_ratio"] = b.candidateLeft && std::isfinite(b.f) ? nlohmann::ordered_json(b.f) : none;
    e["df1"] = b.df1;
    e["df2"] = b.df2;
    e["p_value"] = b.candidateLeft ? nlohmann::ordered_json(b.pExact) : none;
    e["p_approximation"] = b.candidateLeft ? nlohmann::ordered_json(b.pApproximation) : none;
    if (b.without > 0) e["without"] = r.problem.names[static_cast<std::size_t>(b.without - 1)];
    e["next_variable"] =
        b.next > 0 ? nlohmann::ordered_json(r.problem.names[static_cast<std::size_t>(b.next - 1)]) : none;
    e["f_to_enter"] = b.toEnter && std::isfinite(b.fToEnter) ? nlohmann::ordered_json(b.fToEnter) : none;
    e["f_to_enter_df1"] = b.toEnter ? nlohmann::ordered_json(b.df1) : none;
    e["f_to_enter_df2"] = b.toEnter ? nlohmann::ordered_json(b.df2ToEnter) : none;
    e["f_to_enter_p"] = b.toEnter ? nlohmann::ordered_json(b.pToEnter) : none;
    e["settled_by_cycle"] = b.settledByCycle;
    doc["subsets"].push_back(e);
  }
  if (!r.exact.empty()) {
    doc["exact"] = nlohmann::ordered_json::array();
    for (const ExactBest& b : r.exact) {
      if (b.members.empty()) continue;
      doc["exact"].push_back({{"size", b.size},
                              {"variables", namesJson(r.problem.names, b.members)},
                              {"lambda", b.lambda},
                              {"found_by_exchange", b.foundByExchange}});
    }
  }
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The exact best of the size of the exchange search's subset `b` when it
// is another subset with a smaller lambda; nullptr when the search found it,
// or a subset as good (a tie to the last digits), or no exact best is known.
const ExactBest* missedBest(const ExchangeResult& r, const Block& b) {
  for (const ExactBest& exact : r.exact)
    if (exact.size == b.size && !exact.members.empty() && !exact.foundByExchange &&
        sorted(b.members) != exact.members && b.lambda - exact.lambda > 1e-10 * exact.lambda)
      return &exact;
  return nullptr;
}

SearchPicture searchPicture(const ExchangeResult& r) {
  SearchPicture picture;
  std::string settings = "Exchange search by Wilks' lambda, sizes " + std::to_string(r.minSize) + " to " +
                         std::to_string(r.maxSize) + "; degrees of freedom " + std::to_string(r.problem.errorDf) +
                         ", hypothesis " + std::to_string(r.problem.hypothesisDf);
  if (!r.exact.empty()) settings += "; the exact best beside";
  picture.title = {r.problem.pictureLine, settings};
  // A search that ended early says so, in the report's words.
  if (const std::string note = endNote(r.end); !note.empty()) picture.title.push_back(note.substr(0, note.size() - 1));
  picture.criterion = "Wilks' lambda";
  picture.largerIsBetter = false;
  picture.bestName = "subset of each size, exchange search";
  picture.othersName = "best without one of its variables";
  std::vector<const Block*> best, alternatives;
  for (const Block& b : r.blocks) {
    if (b.without > 0) {
      picture.others.push_back({b.size, b.lambda});
      alternatives.push_back(&b);
      continue;
    }
    picture.best.push_back({b.size, b.lambda});
    best.push_back(&b);
  }
  if (!r.exact.empty()) {
    CriterionLine exact{"exact best (branch and bound)", {}, true, {}};
    for (const ExactBest& b : r.exact)
      if (!b.members.empty()) exact.points.push_back({b.size, b.lambda});
    picture.lines.push_back(exact);
  }
  picture.variables = r.problem.names;
  picture.missedName = "exchange search missed the exact best";
  const auto rowOf = [](int size, double lambda, const std::vector<int>& members, RowMark mark) {
    return SubsetRow{rowLabel(size, "\u03bb " + significant(lambda, 4)), members, mark};
  };
  std::stable_sort(best.begin(), best.end(), [](const Block* a, const Block* b) { return a->lambda < b->lambda; });
  for (const Block* b : best) {
    picture.rows.push_back(rowOf(b->size, b->lambda, sorted(b->members), RowMark::best));
    // Below a subset that is not the exact best of its size, the exact best.
    if (const ExactBest* exact = missedBest(r, *b)) {
      picture.missed.push_back({b->size, b->lambda});
      picture.rows.back().missed = true;
      picture.rows.push_back(rowOf(exact->size, exact->lambda, exact->members, RowMark::line));
    }
  }
  std::stable_sort(alternatives.begin(), alternatives.end(),
                   [](const Block* a, const Block* b) { return a->lambda < b->lambda; });
  for (const Block* b : alternatives) {
    picture.rows.push_back(rowOf(b->size, b->lambda, sorted(b->members), RowMark::other));
    picture.rows.back().without = b->without;
  }
  picture.rowsTitle = alternatives.empty() ? "The subset of each size"
                                           : "The best of size " + std::to_string(r.minSize) +
                                                 " and the best without each of its variables (outlined)";
  return picture;
}

}  // namespace

int runExchange(const ExchangeRequest& request) {
  checkOutputs(request.output, {}, {request.data.file, request.errorMatrix, request.hypothesisMatrix});
  checkPictureOptions(request.output.picture, {{request.output.plot, "--plot", searchPage}});
  LoadedData loaded;
  const bool fromFiles = !request.errorMatrix.empty() || !request.hypothesisMatrix.empty();
  ExchangeResult result;
  result.problem = fromFiles ? fromMatrices(request) : fromData(request, loaded);
  Problem& problem = result.problem;
  const int n = problem.n();
  writeNotices(dependenceNotices(dependentVariables(dependenceInput(problem)), problem.names,
                                 {"it never enters a subset",
                                  "it separates the groups by itself (lambda 0), and a search that takes it stops, "
                                  "the error matrix not positive definite",
                                  "no subset takes all of them"}));
  if (n < 2) throw CommandError::usage("the exchange search needs at least two variables");
  if (n > largestSearch)
    throw CommandError::usage("at most " + std::to_string(largestSearch) + " variables, and " + std::to_string(n) +
                              " are given");
  if (request.exact && n > engines::allsubsets::largestRanking)
    throw CommandError::usage("--exact: at most " + std::to_string(engines::allsubsets::largestRanking) +
                              " variables, and " + std::to_string(n) + " are given");
  result.minSize = request.minSize;
  result.maxSize = request.maxSize == 0 ? n - 1 : std::min(request.maxSize, n - 1);
  if (result.minSize > n - 1)
    throw CommandError::usage("--min-size " + std::to_string(result.minSize) + ": the largest size searched is " +
                              std::to_string(n - 1) + ", one less than the variables");
  if (request.maxSize != 0 && request.maxSize < request.minSize)
    throw CommandError::usage("--max-size " + std::to_string(request.maxSize) + " is below --min-size " +
                              std::to_string(request.minSize));
  const int largest = result.maxSize;
  if (problem.errorDf < largest)
    throw CommandError::failed("the error degrees of freedom, " + std::to_string(problem.errorDf) +
                               ", are fewer than the largest subset size, " + std::to_string(largest));

  std::vector<int> order = variableNumbers(problem.names, request.order, "--order");
  for (int v = 1; v <= n; ++v)
    if (std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);

  engines::exchange::ExchangeProblem search;
  search.variableCount = n;
  search.leadingDimension = n;
  search.errorSscp = problem.error.data();
  search.totalSscp = problem.total.data();
  search.errorDf = problem.errorDf;
  search.hypothesisDf = problem.hypothesisDf;
  search.minSubsetSize = result.minSize;
  search.maxSubsetSize = result.maxSize;
  engines::exchange::SearchWork work(n);
  Recorder recorder(work);
  // Variables without error variance go to the end of the order, and no
  // scan admits them.
  const int varying = engines::exchange::leaveOutWithoutErrorVariance(search, order.data(), n, result.leftOut);
  if (result.minSize > varying)
    throw CommandError::failed(std::to_string(result.leftOut.size()) +
                               " of the variables have no variation within groups (their error variance is 0): too "
                               "few are left for --min-size " +
                               std::to_string(result.minSize));
  result.end = engines::exchange::searchBestSubsets(search, order.data(), n, work, recorder);
  if (result.end == engines::exchange::SearchEnd::normal && result.minSize == result.maxSize &&
      result.minSize < varying) {
    // For one size, the best subset without each of its members in turn.
    const std::size_t best = recorder.blocks.size();
    const std::vector<int> members(order.begin(), order.begin() + result.minSize);
    result.end = engines::exchange::searchAlternatives(search, order.data(), varying, work, recorder);
    for (std::size_t k = best; k < recorder.blocks.size(); ++k) recorder.blocks[k].without = members[k - best];
  }
  result.blocks = recorder.blocks;
  if (request.exact) {
    result.exact = exactBest(problem, result.minSize, result.maxSize, threadsOf(request.threads));
    for (ExactBest& b : result.exact)
      for (const Block& block : result.blocks)
        if (block.size == b.size && block.without == 0 && sorted(block.members) == b.members) b.foundByExchange = true;
  }

  std::vector<OutputTarget> targets = {{request.output.report, textReport(result)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, csvTable(result)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, jsonDocument(result)});
  if (!request.output.plot.empty())
    targets.push_back(
        {request.output.plot, renderSearchPicture(searchPicture(result), pictureFormatOf(request.output.plot, "--plot"),
                                                  request.output.picture)});
  writeOutputs(targets, request.output.force);
  const bool failed = result.end == engines::exchange::SearchEnd::errorNotPositiveDefinite ||
                      result.end == engines::exchange::SearchEnd::totalNotPositiveDefinite;
  if (failed) writeAll(STDERR_FILENO, "predsel: " + endNote(result.end));
  return failed ? 1 : 0;
}

}  // namespace predsel
