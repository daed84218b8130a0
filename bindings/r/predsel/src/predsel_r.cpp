// The R package's calls into predsel's searches: the data as R holds them
// (a numeric matrix, column by column, read where it lies), the groups as
// codes from 0 with their labels, and each result as the columns of its
// data frames.  A search's CommandError becomes an R error with the
// command's message; its notices become warnings.
#include <Rcpp.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "array_data.h"
#include "predsel/command_error.h"
#include "predsel/commands/allsubsets_search.h"
#include "predsel/commands/exchange_search.h"
#include "predsel/commands/hitrate_plan.h"
#include "predsel/commands/hitrate_search.h"
#include "predsel/commands/hitrate_validation.h"
#include "predsel/commands/rule_analysis.h"
#include "predsel/input/variable_numbers.h"

namespace {

using predsel::bindings::ArrayData;
using predsel::bindings::collectInto;
using predsel::bindings::foldsAsked;
using predsel::bindings::loadedDataOf;
using predsel::bindings::searchDataOf;

// The matrix read in place: record i, variable j at x[i + j N].
ArrayData arrayDataOf(const Rcpp::NumericMatrix& x, const Rcpp::IntegerVector& group,
                      const Rcpp::CharacterVector& labels, const Rcpp::IntegerVector& rows,
                      const std::string& groupColumn) {
  // The group codes and places are copied into d, but the values are not, so d is usable only
  // while the R matrix x is alive. The exported functions keep x as an argument for the whole
  // call.
  ArrayData d;
  d.source = "the data";
  d.groupColumn = groupColumn;
  // Variable v, numbered from 1, has its name at d.variables[v - 1]. The exported functions rely
  // on this order when they turn forced variables into names.
  d.variables = Rcpp::as<std::vector<std::string>>(Rcpp::colnames(x));
  d.groupLabels = Rcpp::as<std::vector<std::string>>(labels);
  d.records = static_cast<std::size_t>(x.nrow());
  d.values = x.begin();
  // Neighbouring records lie one element apart and neighbouring variables a whole column apart.
  // With 5 records, the third record of the second variable is at 2 + 1 * 5 = 7.
  d.recordStride = 1;
  d.variableStride = static_cast<std::ptrdiff_t>(d.records);
  d.group.assign(group.begin(), group.end());
  d.places.assign(rows.begin(), rows.end());
  return d;
}

std::string joined(const std::vector<std::string>& names, const std::vector<int>& members) {
  return predsel::joinedNames(names, members);
}

// Called as the last step of a search, so that notices from each earlier step are included. The
// element is set even without notices, as an empty character vector, so the R side can read it
// unconditionally.
Rcpp::List withNotices(Rcpp::List out, const std::vector<std::string>& notices) {
  out["notices"] = Rcpp::wrap(notices);
  return out;
}

// Runs the body of an exported function at once and passes its list through. The two exceptions
// caught here are reduced to a message. Other exceptions pass on to the caller.
template <class F>
Rcpp::List guarded(F f) {
  std::string message;
  try {
    return f();
  } catch (const predsel::CommandError& e) {
    // The text is copied out because e ends with its handler, while the message is still needed
    // after it.
    message = e.message();
  } catch (const std::bad_alloc&) {
    message = "out of memory";
  }
  // Reached only after one of the handlers, since a successful f has already returned. Stopping
  // here, outside the try block, means the caught exception is already released when the R error
  // is raised.
  Rcpp::stop(message);
}

// A size of 0 means that no size was chosen. R gets NA for it, so that 0 is not taken for a subset
// size.
int sizeOrNa(int size) { return size == 0 ? NA_INTEGER : size; }

// A rate is passed on only when it is defined and is not NaN, and R sees NA in both other cases.
// Callers without a separate flag pass true and leave the decision to the NaN test.
double percentOrNa(bool defined, double value) { return defined && !std::isnan(value) ? value : NA_REAL; }

// The validation as columns per size, each fold's choice as columns, and
// what the sizes share.
Rcpp::List validationOf(const predsel::SelectionValidation& v, const std::vector<std::string>& names) {
  // These vectors are the columns of one data frame. Each pass of the loop must append exactly one
  // value to each of them, or the columns end up with different lengths.
  std::vector<int> size, hits, classified, missing, same, folds;
  std::vector<std::string> variables;
  std::vector<double> apparent, validated, error;
  // The number of fold outcomes that same_subset is counted against: 10 folds repeated 5 times
  // give 50. It is the same in each row.
  const int total = v.plan.folds * v.plan.repeats;
  // The index k is shared by the rates, the chosen subsets, the apparent rates and foldsAgreeing,
  // so these must list the sizes in the same order.
  for (std::size_t k = 0; k < v.result.rates.size(); ++k) {
    const engines::validation::SizeRate& r = v.result.rates[k];
    size.push_back(r.size);
    variables.push_back(joined(names, v.chosen[k]));
    apparent.push_back(percentOrNa(true, v.apparent[k]));
    validated.push_back(percentOrNa(r.defined, r.percent));
    error.push_back(percentOrNa(r.defined, r.standardError));
    hits.push_back(static_cast<int>(r.hits));
    classified.push_back(static_cast<int>(r.classified));
    missing.push_back(static_cast<int>(r.missing));
    same.push_back(v.foldsAgreeing(k));
    folds.push_back(total);
  }
  Rcpp::List sizes = Rcpp::List::create(
      Rcpp::Named("size") = size, Rcpp::Named("variables") = variables, Rcpp::Named("apparent") = apparent,
      Rcpp::Named("validated") = validated, Rcpp::Named("std_error") = error, Rcpp::Named("hits") = hits,
      Rcpp::Named("classified") = classified, Rcpp::Named("folds_without_rate") = missing);
  // Assigning to a new name appends to the list, so these two become the last columns, in this
  // order.
  sizes["same_subset"] = same;
  sizes["folds"] = folds;
  std::vector<int> repeat, fold, choiceSize, heldOut;
  std::vector<std::string> choiceVariables;
  Rcpp::IntegerVector choiceHits;
  for (const engines::validation::FoldOutcome& o : v.result.outcomes) {
    // Repeats and folds are counted from 0 in the outcomes and from 1 in R: the first fold of the
    // first repeat appears as 1, 1.
    repeat.push_back(o.repeat + 1);
    fold.push_back(o.fold + 1);
    choiceSize.push_back(o.size);
    choiceVariables.push_back(joined(names, o.variables));
    heldOut.push_back(static_cast<int>(o.heldOut));
    // NA keeps a fold that has no classification apart from one that classified its records and
    // hit none of them, which gives 0.
    choiceHits.push_back(o.classified ? static_cast<int>(o.hits) : NA_INTEGER);
  }
  Rcpp::List choices = Rcpp::List::create(Rcpp::Named("repeat") = repeat, Rcpp::Named("fold") = fold,
                                          Rcpp::Named("size") = choiceSize, Rcpp::Named("variables") = choiceVariables,
                                          Rcpp::Named("held_out") = heldOut, Rcpp::Named("hits") = choiceHits);
  // The seed goes back as a double, the form in which it came. An R integer ends at 2147483647,
  // while a double holds whole numbers exactly up to 2^53.
  Rcpp::List summary = Rcpp::List::create(
      Rcpp::Named("best_size") = sizeOrNa(v.result.bestSize),
      Rcpp::Named("one_se_size") = sizeOrNa(v.result.oneErrorSize), Rcpp::Named("folds") = v.plan.folds,
      Rcpp::Named("repeats") = v.plan.repeats, Rcpp::Named("seed") = static_cast<double>(v.plan.seed),
      Rcpp::Named("chosen_by") = v.criterion, Rcpp::Named("priors") = v.priors.said);
  return Rcpp::List::create(Rcpp::Named("sizes") = sizes, Rcpp::Named("choices") = choices,
                            Rcpp::Named("summary") = summary);
}

}  // namespace

// [[Rcpp::export(name = ".predsel_allsubsets")]]
Rcpp::List predselAllSubsets(Rcpp::NumericMatrix x, Rcpp::IntegerVector group, Rcpp::CharacterVector labels,
                             Rcpp::IntegerVector rows, std::string groupColumn, int best, int minSize, int maxSize,
                             std::vector<std::string> forced, std::string method, int threads, int folds, int repeats,
                             double seed, std::string rulePriors) {
  // The lambda captures by reference, which is sound because guarded calls it before returning.
  // The fold request, the plan and the validation setup all come before the search, so a setting
  // refused by one of them costs no search time.
  return guarded([&] {
    // The seed: a whole number R holds as a double.
    const std::optional<engines::validation::FoldPlan> asked =
        foldsAsked(folds, repeats, static_cast<std::uint64_t>(seed));
    const ArrayData d = arrayDataOf(x, group, labels, rows, groupColumn);
    predsel::AllSubsetsOptions options;
    options.best = best;
    options.minSize = minSize;
    options.maxSize = maxSize;
    options.forced = forced;
    options.method = method;
    options.threads = threads;
    std::vector<std::string> notices;
    // Declared before view and kept in the same scope, as d is. Whatever view refers to in either
    // of them therefore stays valid through planning and the search.
    std::vector<std::size_t> sizes;
    const predsel::SearchData view = searchDataOf(d, sizes);
    // From here on the plan's values count, not the arguments: the loop over sizes, the forced
    // variables and the reported limits all read plan.
    const predsel::AllSubsetsPlan plan = predsel::planAllSubsets(view, options, collectInto(notices));
    const std::optional<predsel::bindings::LambdaValidation> validation =
        predsel::bindings::lambdaValidationOf(asked, d, rulePriors);
    const predsel::AllSubsetsResult r = predsel::searchAllSubsets(view, plan);
    std::vector<int> rank, size;
    std::vector<std::string> variables;
    std::vector<double> u;
    // The list for size s is at index s - 1. The rank k starts again for each size, so two subsets
    // each of sizes 2 and 3 get the ranks 1, 2, 1, 2.
    for (int s = plan.minSize; s <= plan.maxSize; ++s) {
      int k = 0;
      for (const auto& e : r.ranking.bySize[static_cast<std::size_t>(s - 1)]) {
        rank.push_back(++k);
        size.push_back(s);
        // Bit v - 1 of a code stands for variable v: code 5, binary 101, is the subset of
        // variables 1 and 3.
        variables.push_back(joined(d.variables, predsel::membersOf(e.code)));
        u.push_back(e.u);
      }
    }
    // Dependent sets use the same coding as the ranked subsets. The second column says whether the
    // dependence holds in the total matrix as well or within groups alone.
    std::vector<std::string> sets, dependent;
    for (const auto& set : r.ranking.dependentSets) {
      sets.push_back(joined(d.variables, predsel::membersOf(set.code)));
      dependent.push_back(set.inTotalToo ? "in total too" : "within groups");
    }
    std::vector<std::string> forcedNames;
    // Forced variables are numbered from 1, hence the shift when looking up their names.
    for (int v : plan.forced) forcedNames.push_back(d.variables[static_cast<std::size_t>(v - 1)]);
    // Under branch and bound both subset counts are NA. Otherwise they are doubles, since they can
    // outgrow an R integer: 32 variables already have 4294967295 non-empty subsets.
    Rcpp::List out = Rcpp::List::create(
        Rcpp::Named("subsets") = Rcpp::List::create(Rcpp::Named("rank") = rank, Rcpp::Named("size") = size,
                                                    Rcpp::Named("variables") = variables, Rcpp::Named("u_ratio") = u),
        Rcpp::Named("dependent_sets") =
            Rcpp::List::create(Rcpp::Named("variables") = sets, Rcpp::Named("dependent") = dependent),
        Rcpp::Named("forced") = forcedNames, Rcpp::Named("min_size") = plan.minSize,
        Rcpp::Named("max_size") = plan.maxSize, Rcpp::Named("best") = plan.best,
        Rcpp::Named("method") = plan.bound ? "branch and bound" : "exhaustive",
        Rcpp::Named("subsets_evaluated") = plan.bound ? NA_REAL : static_cast<double>(r.evaluated),
        Rcpp::Named("subsets_without_ratio") = plan.bound ? NA_REAL : static_cast<double>(r.ranking.withoutRatio));
    // Runs after the search because it starts from the result r. Without a request for folds the
    // element is absent from the list altogether, not present as NULL.
    if (validation) out["validation"] = validationOf(validation->of(r), d.variables);
    return withNotices(out, notices);
  });
}

namespace {

// A table of the search as columns: rank, size, variables, the hits of
// each group, total, percent.
Rcpp::List hitRateTable(const std::vector<engines::hitrate_groups::SubsetHits>& rows, bool ranked, int groups,
                        const predsel::HitRateResult& r, const std::vector<std::string>& names,
                        const std::vector<std::string>& labels) {
  std::vector<int> rank, size, total;
  std::vector<std::string> variables;
  // One column for each group, so hits[h] collects the hits of group h over the rows of the table.
  std::vector<std::vector<int>> hits(static_cast<std::size_t>(groups));
  std::vector<double> percent;
  int k = 0, last = 0;
  for (const auto& row : rows) {
    const int s = static_cast<int>(row.variables.size());
    // A ranked table is numbered straight through. Otherwise the rank starts again whenever the
    // size changes, which needs rows of equal size to be adjacent. Sizes 1, 1, 2, 2, 2 give 1, 2,
    // 1, 2, 3, and with ranked set 1 to 5.
    k = ranked ? k + 1 : (s == last ? k + 1 : 1);
    last = s;
    rank.push_back(k);
    size.push_back(s);
    variables.push_back(joined(names, row.variables));
    for (int h = 0; h < groups; ++h) hits[static_cast<std::size_t>(h)].push_back(row.hits[static_cast<std::size_t>(h)]);
    total.push_back(row.total);
    percent.push_back(r.percentOf(row));
  }
  Rcpp::List out =
      Rcpp::List::create(Rcpp::Named("rank") = rank, Rcpp::Named("size") = size, Rcpp::Named("variables") = variables);
  // A group labelled A gets the column hits_A. The group columns stand between variables and
  // total, so three groups make a table of 3 + 3 + 2 = 8 columns. Labels must differ, because a
  // repeated name would overwrite the earlier column.
  for (int h = 0; h < groups; ++h)
    out["hits_" + labels[static_cast<std::size_t>(h)]] = hits[static_cast<std::size_t>(h)];
  out["total"] = total;
  out["percent"] = percent;
  return out;
}

}  // namespace

// [[Rcpp::export(name = ".predsel_hitrate")]]
Rcpp::List predselHitRate(Rcpp::NumericMatrix x, Rcpp::IntegerVector group, Rcpp::CharacterVector labels,
                          Rcpp::IntegerVector rows, std::string groupColumn, std::vector<std::string> forced,
                          std::string priors, int best, int bestPerSize, int maxSize, int threads, int folds,
                          int repeats, double seed) {
  return guarded([&] {
    // The seed: a whole number R holds as a double.
    const std::optional<engines::validation::FoldPlan> asked =
        foldsAsked(folds, repeats, static_cast<std::uint64_t>(seed));
    const ArrayData d = arrayDataOf(x, group, labels, rows, groupColumn);
    // This one loaded form serves the plan, the folds, the search and the validation, so all of
    // them see the same records in the same order.
    const predsel::LoadedData loaded = loadedDataOf(d);
    predsel::HitRateOptions options;
    options.forced = forced;
    options.priors = priors;
    options.best = best;
    options.bestPerSize = bestPerSize;
    options.maxSize = maxSize;
    options.threads = threads;
    std::vector<std::string> notices;
    const predsel::HitRatePlan plan = predsel::planHitRates(loaded.data, options, collectInto(notices));
    // Holds the fold plan made for this data, not a validation result. It stays empty when no
    // folds were asked for, and its presence later decides whether a validation runs.
    std::optional<engines::validation::FoldPlan> validated;
    if (asked) validated = predsel::hitRateFoldPlan(*asked, loaded.data);
    const std::optional<predsel::HitRateResult> found = predsel::searchHitRates(loaded.data, plan.settings);
    // An empty result is raised as a CommandError, so that guarded reports it to R like a refused
    // input.
    if (!found) throw predsel::CommandError::failed("the search gave no result");
    const predsel::HitRateResult& r = *found;
    std::vector<engines::hitrate_groups::SubsetHits> bySize;
    // The lists of the sizes are joined one after the other, which keeps equal sizes adjacent, as
    // the numbering in hitRateTable requires.
    for (const auto& rowsOfSize : r.bySize) bySize.insert(bySize.end(), rowsOfSize.begin(), rowsOfSize.end());
    std::vector<std::string> forcedNames;
    for (int v : r.forced) forcedNames.push_back(d.variables[static_cast<std::size_t>(v - 1)]);
    // The cut exists for two groups only: priors 0.25 and 0.75 give log(3), about 1.099, and equal
    // priors give 0. A maxSize of 0 stands for no limit and is reported as the number of
    // variables.
    Rcpp::List out = Rcpp::List::create(
        Rcpp::Named("overall") = hitRateTable(r.overall, true, r.groups, r, d.variables, d.groupLabels),
        Rcpp::Named("by_size") = hitRateTable(bySize, false, r.groups, r, d.variables, d.groupLabels),
        Rcpp::Named("priors") = r.priors,
        Rcpp::Named("cut") = r.groups == 2 ? std::log(r.priors[1] / r.priors[0]) : NA_REAL,
        Rcpp::Named("priors_said") = plan.priors.said, Rcpp::Named("forced") = forcedNames,
        Rcpp::Named("max_size") = r.maxSize == 0 ? r.variables : r.maxSize, Rcpp::Named("best") = r.best,
        Rcpp::Named("best_per_size") = r.bestPerSize,
        Rcpp::Named("subsets_evaluated") = static_cast<double>(r.evaluated),
        Rcpp::Named("subsets_left_out") = static_cast<double>(r.leftOut.count));
    // The search result r is an input here, so this must follow the search. The settings and
    // priors are the plan's, the same ones the search ran under.
    if (validated)
      out["validation"] =
          validationOf(predsel::validateByHits(loaded.data, plan.settings, plan.priors, r, *validated), d.variables);
    return withNotices(out, notices);
  });
}

// [[Rcpp::export(name = ".predsel_exchange")]]
Rcpp::List predselExchange(Rcpp::NumericMatrix x, Rcpp::IntegerVector group, Rcpp::CharacterVector labels,
                           Rcpp::IntegerVector rows, std::string groupColumn, int minSize, int maxSize,
                           std::vector<std::string> order, bool exact, int threads) {
  return guarded([&] {
    const ArrayData d = arrayDataOf(x, group, labels, rows, groupColumn);
    predsel::ExchangeOptions options;
    options.minSize = minSize;
    options.maxSize = maxSize;
    options.order = order;
    options.exact = exact;
    options.threads = threads;
    std::vector<std::string> notices;
    std::vector<std::size_t> sizes;
    const predsel::SearchData view = searchDataOf(d, sizes);
    // Both calls add to the same notices. The matrices are computed first, as an argument, so
    // their notices precede those of the search.
    const predsel::ExchangeResult r =
        predsel::searchExchange(predsel::exchangeMatricesOf(view, collectInto(notices)), options, collectInto(notices));
    // A stopped search becomes an R error that carries its end note, and no partial table is
    // returned. The code below can count on a search that ran to an end.
    if (r.stopped()) throw predsel::CommandError::failed(predsel::exchangeEndNote(r.end));
    // Variable numbers in the result are looked up in the names of the problem the search worked
    // on, not in d.variables.
    const auto& names = r.problem.names;
    // Variables are numbered from 1, so 0 or less means that there is none, and R gets NA.
    const auto nameOr = [&](int v) { return v > 0 ? Rcpp::String(names[static_cast<std::size_t>(v - 1)]) : NA_STRING; };
    const auto numberOr = [](bool given, double v) { return given ? v : NA_REAL; };
    std::vector<int> rank, size;
    // Rcpp vectors, not standard strings, because without and next must be able to hold a missing
    // string.
    Rcpp::CharacterVector variables, searchOrder, without, next;
    std::vector<double> lambda, f, df1, df2, p, pApprox, fEnter, fEnterDf1, fEnterDf2, pEnter;
    std::vector<bool> cycle;
    int k = 0, last = 0;
    for (const predsel::ExchangeSubset& b : r.blocks) {
      // The rank starts again at each change of size, so blocks of one size must follow each
      // other. Sizes 3, 3, 4 give the ranks 1, 2, 1.
      k = b.size == last ? k + 1 : 1;
      last = b.size;
      rank.push_back(k);
      size.push_back(b.size);
      // The same subset goes out twice: here sorted, and in the next column in the order the
      // search holds its members.
      variables.push_back(joined(names, b.sortedMembers()));
      searchOrder.push_back(joined(names, b.members));
      lambda.push_back(b.lambda);
      // F is NA when no candidate is left and also when it is not finite. The p value asks only
      // for a candidate, so a row can have a p value beside a missing F.
      f.push_back(numberOr(b.candidateLeft && std::isfinite(b.f), b.f));
      df1.push_back(b.df1);
      df2.push_back(b.df2);
      p.push_back(numberOr(b.candidateLeft, b.pExact));
      pApprox.push_back(numberOr(b.candidateLeft, static_cast<double>(b.pApproximation)));
      without.push_back(nameOr(b.without));
      next.push_back(nameOr(b.next));
      fEnter.push_back(numberOr(b.toEnter && std::isfinite(b.fToEnter), b.fToEnter));
      // Both F ratios share df1 but have their own second degrees of freedom. Without a variable
      // to enter, the ratio, both degrees of freedom and the p value are all NA.
      fEnterDf1.push_back(numberOr(b.toEnter, b.df1));
      fEnterDf2.push_back(numberOr(b.toEnter, b.df2ToEnter));
      pEnter.push_back(numberOr(b.toEnter, b.pToEnter));
      cycle.push_back(b.settledByCycle);
    }
    Rcpp::List subsets = Rcpp::List::create(
        Rcpp::Named("rank") = rank, Rcpp::Named("size") = size, Rcpp::Named("variables") = variables,
        Rcpp::Named("search_order") = searchOrder, Rcpp::Named("lambda") = lambda, Rcpp::Named("f_ratio") = f,
        Rcpp::Named("df1") = df1, Rcpp::Named("df2") = df2, Rcpp::Named("p_value") = p,
        Rcpp::Named("p_approximation") = pApprox, Rcpp::Named("without") = without, Rcpp::Named("next_variable") = next,
        Rcpp::Named("f_to_enter") = fEnter);
    // Appended by name after the list is made, so the order of these lines is the order of the
    // last columns.
    subsets["f_to_enter_df1"] = fEnterDf1;
    subsets["f_to_enter_df2"] = fEnterDf2;
    subsets["f_to_enter_p"] = pEnter;
    subsets["settled_by_cycle"] = cycle;
    std::vector<int> exactSize;
    std::vector<std::string> exactVariables;
    std::vector<double> exactLambda;
    std::vector<bool> found;
    for (const predsel::ExactBest& b : r.exact) {
      // An entry without members is passed over, so the exact table may have fewer rows than there
      // are entries. Rows must be matched by size, not by position.
      if (b.members.empty()) continue;
      exactSize.push_back(b.size);
      exactVariables.push_back(joined(names, b.members));
      exactLambda.push_back(b.lambda);
      found.push_back(b.foundByExchange);
    }
    std::vector<std::string> leftOut;
    for (int v : r.leftOut) leftOut.push_back(names[static_cast<std::size_t>(v - 1)]);
    // Any end other than normal that passed the stopped() test above is reported as redundant. A
    // further such end would need its own word here.
    const char* end = r.end == engines::exchange::SearchEnd::normal ? "normal" : "redundant";
    Rcpp::List out = Rcpp::List::create(
        Rcpp::Named("subsets") = subsets,
        Rcpp::Named("exact") =
            Rcpp::List::create(Rcpp::Named("size") = exactSize, Rcpp::Named("variables") = exactVariables,
                               Rcpp::Named("lambda") = exactLambda, Rcpp::Named("found_by_exchange") = found),
        Rcpp::Named("error_df") = r.problem.errorDf, Rcpp::Named("hypothesis_df") = r.problem.hypothesisDf,
        Rcpp::Named("min_size") = r.minSize, Rcpp::Named("max_size") = r.maxSize, Rcpp::Named("end") = end,
        Rcpp::Named("left_out") = leftOut);
    return withNotices(out, notices);
  });
}

namespace {

// R stores a matrix column by column, so copying the block as it lies would scramble the elements.
// The block must hold at least rows * columns values. With no columns nothing is read and the
// matrix is empty.
Rcpp::NumericMatrix matrixOf(const std::vector<double>& values, int rows, int columns) {
  // values row by row, as the engines keep them
  Rcpp::NumericMatrix m(rows, columns);
  // In a matrix of 2 rows and 3 columns, row 1 and column 0, counted from 0, take the value at 1 *
  // 3 + 0 = 3.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) m(i, j) = values[static_cast<std::size_t>(i * columns + j)];
  return m;
}

// The first index of count becomes the row and the second the column. The percentage is NA for a
// table without records, which avoids dividing by zero; 45 hits among 60 records give 75.
Rcpp::List tableOf(const engines::rule::Confusion& t) {
  Rcpp::IntegerMatrix m(t.groups, t.groups);
  for (int h = 0; h < t.groups; ++h)
    for (int k = 0; k < t.groups; ++k) m(h, k) = static_cast<int>(t.count(h, k));
  return Rcpp::List::create(
      Rcpp::Named("table") = m, Rcpp::Named("hits") = static_cast<double>(t.hits()),
      Rcpp::Named("records") = static_cast<double>(t.total()),
      Rcpp::Named("percent") =
          t.total() > 0 ? 100.0 * static_cast<double>(t.hits()) / static_cast<double>(t.total()) : NA_REAL);
}

}  // namespace

// [[Rcpp::export(name = ".predsel_rule")]]
Rcpp::List predselRule(Rcpp::NumericMatrix x, Rcpp::IntegerVector group, Rcpp::CharacterVector labels,
                       Rcpp::IntegerVector rows, std::string groupColumn, std::string priors) {
  // Unlike the searches, the rule collects no notices, so the list is returned without a notices
  // element.
  return guarded([&] {
    const ArrayData d = arrayDataOf(x, group, labels, rows, groupColumn);
    // The rule reads records one after the other: copied once.
    const predsel::LoadedData loaded = loadedDataOf(d);
    const predsel::RuleAnalysis a = predsel::analyseRule(loaded, priors);
    const std::size_t n = d.records;
    const int groups = a.rule.groups, variables = a.rule.variables, functions = a.canonical.count;
    // Filled group by group, with the variables running fastest, because matrixOf expects rows one
    // after the other. For 2 groups and 3 variables the first three values are the means of group
    // 0.
    std::vector<double> means, grand;
    for (int h = 0; h < groups; ++h)
      for (int j = 0; j < variables; ++j) means.push_back(a.rule.mean(h, j));
    for (int j = 0; j < variables; ++j) grand.push_back(a.rule.grandMean(j));
    std::vector<int> without(a.assignedWithout.begin(), a.assignedWithout.end());
    const engines::rule::CanonicalFunctions& c = a.canonical;
    // The leave-one-out table has the form of the resubstitution table, extended by two counts
    // that arise only when a record is removed. They are added before the list goes into the
    // result.
    Rcpp::List leaveOneOut = tableOf(a.withoutEach);
    leaveOneOut["singular_without"] = static_cast<double>(a.singularWithout);
    leaveOneOut["only_record_of_group"] = static_cast<double>(a.onlyRecordOfGroup);
    // The dimensions given to matrixOf must match the layout of each block. Posteriors have a row
    // for each record and a column for each group, scores a column for each canonical function.
    // With 100 records, 3 groups and 2 functions they are 100 by 3 and 100 by 2.
    return Rcpp::List::create(
        Rcpp::Named("priors") =
            Rcpp::List::create(Rcpp::Named("kind") = a.priors.said, Rcpp::Named("values") = a.rule.priors),
        Rcpp::Named("means") = matrixOf(means, groups, variables), Rcpp::Named("grand_mean") = grand,
        Rcpp::Named("covariance") = matrixOf(a.rule.covariance, variables, variables),
        Rcpp::Named("degrees_of_freedom") = static_cast<double>(a.rule.freedom()),
        Rcpp::Named("classification_functions") =
            Rcpp::List::create(Rcpp::Named("coefficients") = matrixOf(a.functions.coefficients, groups, variables),
                               Rcpp::Named("constants") = a.functions.constants),
        Rcpp::Named("canonical") = Rcpp::List::create(
            Rcpp::Named("eigenvalues") = c.eigenvalues, Rcpp::Named("shares") = c.shares,
            Rcpp::Named("correlations") = c.correlations, Rcpp::Named("wilks_lambda") = c.wilksLambda,
            Rcpp::Named("raw") = matrixOf(c.raw, variables, functions), Rcpp::Named("constants") = a.canonicalConstants,
            Rcpp::Named("standardized") = matrixOf(c.standardized, variables, functions),
            Rcpp::Named("structure") = matrixOf(c.structure, variables, functions),
            Rcpp::Named("centroids") = matrixOf(c.centroids, groups, functions)),
        Rcpp::Named("resubstitution") = tableOf(a.resubstitution), Rcpp::Named("leave_one_out") = leaveOneOut,
        Rcpp::Named("assigned") = a.assigned,
        Rcpp::Named("posteriors") = matrixOf(a.posteriors, static_cast<int>(n), groups),
        Rcpp::Named("assigned_without") = without,
        Rcpp::Named("posteriors_without") = matrixOf(a.posteriorsWithout, static_cast<int>(n), groups),
        Rcpp::Named("scores") = matrixOf(a.scores, static_cast<int>(n), functions));
  });
}
