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
#include "predsel/commands/exchange_json.h"
#include "predsel/commands/exchange_search.h"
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

// Where the matrices came from, as the report, the JSON document and the
// picture's title say it.
struct Described {
  std::string summary;            // the opening lines of the report
  std::string pictureLine;        // the first line of a picture's title
  nlohmann::ordered_json source;  // the same for the JSON document
};

struct Problem {
  ExchangeMatrices matrices;
  Described described;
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
  const std::optional<Delimiter> delimiter = delimiterAsked(r.data.delimiter);
  const SquareMatrix e = readMatrixFile(r.errorMatrix, delimiter);
  const SquareMatrix h = readMatrixFile(r.hypothesisMatrix, delimiter);
  checkSameVariables(e, h);
  Problem described;
  ExchangeMatrices& problem = described.matrices;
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
  described.described.summary = "Matrices: error " + printable(e.source) + ", hypothesis " + printable(h.source) +
                                "\n" + "Variables (" + std::to_string(problem.n()) +
                                "): " + namedVariables(problem.names, all) + "\n";
  described.described.source = {
      {"error_matrix", e.source}, {"hypothesis_matrix", h.source}, {"variables", problem.names}};
  described.described.pictureLine = "Matrices: error " + e.source + ", hypothesis " + h.source;
  return described;
}

Problem fromData(const ExchangeRequest& r, LoadedData& loaded) {
  if (r.data.file.empty() || r.data.groupColumn.empty())
    throw CommandError::usage("give a data file and its group column (--group), or the two matrices");
  if (r.errorDf != 0 || r.hypothesisDf != 0)
    throw CommandError::usage("the degrees of freedom go with the matrices; from data they are N - g and g - 1");
  loaded = loadData(r.data);
  writeNotices(dataNotices(loaded.data));
  Problem problem;
  problem.matrices = exchangeMatricesOf(searchDataOf(loaded.data), writeNotices);
  problem.described.summary = dataSummary(loaded);
  problem.described.source = dataJson(loaded);
  problem.described.pictureLine = pictureDataLine(loaded);
  return problem;
}

// A report's subset and its exact best.
using Block = ExchangeSubset;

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
double fRatioErrorOf(const ExchangeMatrices& problem, const Block& b) {
  std::vector<int> members = b.members;
  if (b.next > 0) members.push_back(b.next);
  const int n = problem.n();
  return fRatioError(static_cast<int>(members.size()), unitInverseTrace(problem.error.data(), n, members),
                     unitInverseTrace(problem.total.data(), n, members), b.f, b.df1, b.df2);
}

// The same with the digits that hold, for the text report; the
// approximation is a 32-bit float of the classic program's, shown whole.
FColumns heldFColumns(const ExchangeMatrices& problem, const Block& b) {
  if (!b.candidateLeft) return {"none", "none", "none"};
  if (!std::isfinite(b.f)) return {"infinite", shortest(b.pExact), shortest(b.pApproximation)};
  const double fError = fRatioErrorOf(problem, b);
  return {heldDigits(b.f, fError), heldDigits(b.pExact, tailProbabilityError(b.f, b.df1, b.df2, fError)),
          shortest(b.pApproximation)};
}

// The F-to-enter with the digits that hold: F scaled by (df2 - 1) / df2,
// so its error is scaled alike.
EnterColumns heldEnterColumns(const ExchangeMatrices& problem, const Block& b) {
  EnterColumns c = enterColumns(b, problem.names, "infinite", "none");
  if (!b.toEnter || !std::isfinite(b.fToEnter)) return c;
  const double error = fRatioErrorOf(problem, b) * b.df2ToEnter / b.df2;
  c.f = heldDigits(b.fToEnter, error);
  c.p = heldDigits(b.pToEnter, tailProbabilityError(b.fToEnter, b.df1, b.df2ToEnter, error));
  return c;
}

// Lambda of a subset with the digits that hold.
std::string heldLambda(const ExchangeMatrices& problem, const std::vector<int>& members, double lambda) {
  const int n = problem.n();
  return heldDigits(lambda,
                    lambdaError(static_cast<int>(members.size()), unitInverseTrace(problem.error.data(), n, members),
                                unitInverseTrace(problem.total.data(), n, members)));
}

// The search's result and where its matrices came from, for the renderers.
struct ExchangeReport : ExchangeResult {
  Described described;
};

std::string endNote(engines::exchange::SearchEnd end) { return exchangeEndNote(end); }

// The variables left out for having no error variance, one line each.
std::string leftOutNote(const ExchangeReport& r) {
  std::string text;
  for (const int v : r.leftOut)
    text += "Left out: " + predsel::quoted(r.problem.names[static_cast<std::size_t>(v - 1)]) +
            " has no variation within groups (its error variance is 0), so every subset holding it would have a "
            "lambda of 0\n";
  return text;
}

// The sizes whose exchanges came back to a subset met before, one line each.
std::string cycleNote(const ExchangeReport& r) {
  std::string text;
  for (const Block& b : r.blocks)
    if (b.settledByCycle)
      text += "Size " + std::to_string(b.size) +
              (b.without > 0 ? " without " + r.problem.names[static_cast<std::size_t>(b.without - 1)] : "") +
              ": the exchanges came back to a subset met before (its lambda ties another's to rounding); the subset "
              "of the lowest lambda met is reported\n";
  return text;
}

std::string textReport(const ExchangeReport& r) {
  const std::vector<std::string>& names = r.problem.names;
  std::string text = about::versionLine("predsel") +
                     ": best subsets by Wilks' lambda, by forward addition and one-for-one exchanges\n\n" +
                     r.described.summary;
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
    std::string variables = namedVariables(names, b.sortedMembers());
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

std::string csvTable(const ExchangeReport& r) {
  std::string text =
      "table,rank,size,variables,lambda,f_ratio,df1,df2,p_value,p_approximation,without,next_variable,f_to_enter,"
      "f_to_enter_df1,f_to_enter_df2,f_to_enter_p\n";
  int rank = 0, lastSize = 0;
  for (const Block& b : r.blocks) {
    rank = b.size == lastSize ? rank + 1 : 1;
    lastSize = b.size;
    const FColumns f = fColumns(b, "inf", "");
    text += "size," + std::to_string(rank) + "," + std::to_string(b.size) + "," +
            csvField(joinedNames(r.problem.names, b.sortedMembers())) + "," + shortest(b.lambda) + "," + f.f + "," +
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

std::string jsonDocument(const ExchangeReport& r) {
  nlohmann::ordered_json doc = jsonDocumentHead("exchange", r.described.source);
  const nlohmann::ordered_json results = exchangeResultJson(r);
  for (auto it = results.begin(); it != results.end(); ++it) doc[it.key()] = *it;
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The exact best of the size of the exchange search's subset `b` when it
// is another subset with a smaller lambda; nullptr when the search found it,
// or a subset as good (a tie to the last digits), or no exact best is known.
const ExactBest* missedBest(const ExchangeReport& r, const Block& b) {
  for (const ExactBest& exact : r.exact)
    if (exact.size == b.size && !exact.members.empty() && !exact.foundByExchange &&
        b.sortedMembers() != exact.members && b.lambda - exact.lambda > 1e-10 * exact.lambda)
      return &exact;
  return nullptr;
}

SearchPicture searchPicture(const ExchangeReport& r) {
  SearchPicture picture;
  std::string settings = "Exchange search by Wilks' lambda, sizes " + std::to_string(r.minSize) + " to " +
                         std::to_string(r.maxSize) + "; degrees of freedom " + std::to_string(r.problem.errorDf) +
                         ", hypothesis " + std::to_string(r.problem.hypothesisDf);
  if (!r.exact.empty()) settings += "; the exact best beside";
  picture.title = {r.described.pictureLine, settings};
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
    picture.rows.push_back(rowOf(b->size, b->lambda, b->sortedMembers(), RowMark::best));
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
    picture.rows.push_back(rowOf(b->size, b->lambda, b->sortedMembers(), RowMark::other));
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
  Problem problem = fromFiles ? fromMatrices(request) : fromData(request, loaded);
  ExchangeOptions options;
  options.minSize = request.minSize;
  options.maxSize = request.maxSize;
  options.order = request.order;
  options.exact = request.exact;
  options.threads = request.threads;
  ExchangeReport result;
  static_cast<ExchangeResult&>(result) = searchExchange(std::move(problem.matrices), options, writeNotices);
  result.described = std::move(problem.described);

  std::vector<OutputTarget> targets = {{request.output.report, textReport(result)}};
  if (!request.output.csv.empty()) targets.push_back({request.output.csv, csvTable(result)});
  if (!request.output.json.empty()) targets.push_back({request.output.json, jsonDocument(result)});
  if (!request.output.plot.empty())
    targets.push_back(
        {request.output.plot, renderSearchPicture(searchPicture(result), pictureFormatOf(request.output.plot, "--plot"),
                                                  request.output.picture)});
  writeOutputs(targets, request.output.force);
  if (result.stopped()) writeAll(STDERR_FILENO, "predsel: " + endNote(result.end));
  return result.stopped() ? 1 : 0;
}

}  // namespace predsel
