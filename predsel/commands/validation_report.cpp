/*
 * Renders one finished validation as text, as CSV rows and as JSON, taking every figure from the
 * SelectionValidation it is given. Each form walks v.result.rates by position k and reads
 * v.apparent[k], v.chosen[k] and v.foldsAgreeing(k) at the same k, so these must run parallel. A
 * size without a validated rate stays in the output with its rate as a dash, an empty field or
 * null. The CSV header, the empty fields and the rows must agree in the number and order of their
 * columns.
 */
#include "predsel/commands/validation_report.h"

#include <cmath>

#include "predsel/command_error.h"
#include "predsel/commands/command_support.h"
#include "predsel/input/data_loading.h"
#include "predsel/output/text_table.h"

namespace predsel {

namespace {

using engines::validation::SizeRate;

std::string percentOrDash(double percent) { return std::isnan(percent) ? "-" : fixedPoint(percent, 2); }

// "10 folds", "10 folds, 5 repeats each with folds of its own".
std::string foldsSaid(const engines::validation::FoldPlan& plan) {
  std::string text = counted(static_cast<std::size_t>(plan.folds), "fold");
  // A single repeat is not mentioned, so the second half appears only from two repeats on.
  if (plan.repeats > 1)
    text += ", " + counted(static_cast<std::size_t>(plan.repeats), "repeat") + " each with folds of its own";
  return text;
}

std::string errorSaid(const engines::validation::FoldPlan& plan) {
  // The square root is of the folds in one repeat, not of all the folds run: 10 folds in 5 repeats
  // name the square root of 10 here and the 5 repeats in the continuation line.
  std::string text = "from fold to fold, the standard deviation of the folds' rates over the square root of " +
                     std::to_string(plan.folds);
  if (plan.repeats > 1)
    text +=
        "\n  in each repeat, and the root mean square of that over the " + std::to_string(plan.repeats) + " repeats";
  return text;
}

// "best", "one standard error", both, or nothing, for the size.
std::string choiceOf(const SelectionValidation& v, int size) {
  // The case of both is tested first; otherwise a size that is both would be labelled as the best
  // alone.
  const bool best = size == v.result.bestSize, oneError = size == v.result.oneErrorSize;
  return best && oneError ? "best and one standard error" : best ? "best" : oneError ? "one standard error" : "";
}

// Searches by size because a size is not a position in rates. The pointer leads into v and lives
// no longer than it; null means that no entry has this size.
const SizeRate* rateOf(const SelectionValidation& v, int size) {
  for (const SizeRate& r : v.result.rates)
    if (r.size == size) return &r;
  return nullptr;
}

// Here k is a position in rates, not a size. The denominator counts the folds of every repeat: 10
// folds in 5 repeats give a figure out of 50.
std::string agreeingSaid(const SelectionValidation& v, std::size_t k) {
  return std::to_string(v.foldsAgreeing(k)) + "/" + std::to_string(v.plan.folds * v.plan.repeats);
}

}  // namespace

std::string validationText(const SelectionValidation& v, const std::vector<std::string>& variables) {
  const int runs = v.plan.folds * v.plan.repeats;
  std::string text = "\nValidation: " + foldsSaid(v.plan) + ", seed " + std::to_string(v.plan.seed) +
                     ", each group dealt evenly among them\n";
  text += "  In each fold: the subset of each size with " + v.criterion +
          " on the other folds' records,\n  its linear rule fitted there (priors " + v.priors.said +
          "), and the fold's records classified by it\n";
  text += "  Apparent: " + v.apparentSaid + "\n";
  text += "  Standard error: " + errorSaid(v.plan) + "\n";
  text += "  Same subset: the folds that chose the subset chosen on every record\n";
  TextTable table({"size", "apparent", "validated", "std error", "same subset", "variables (all records)"});
  std::string missing;
  // The table and the explanations of missing rates grow side by side, so that the explanations
  // can follow the rendered table.
  for (std::size_t k = 0; k < v.result.rates.size(); ++k) {
    const SizeRate& r = v.result.rates[k];
    // The two kinds of rate can be absent independently: NaN marks a missing apparent rate,
    // r.defined governs the validated rate and its standard error.
    table.add({std::to_string(r.size), percentOrDash(v.apparent[k]), r.defined ? fixedPoint(r.percent, 2) : "-",
               r.defined ? fixedPoint(r.standardError, 2) : "-", agreeingSaid(v, k),
               v.chosen[k].empty() ? "-" : namedVariables(variables, v.chosen[k])});
    if (!r.defined)
      missing += "Size " + std::to_string(r.size) + ": no validated rate; in " + std::to_string(r.missing) +
                 " of the " + std::to_string(runs) +
                 " folds no subset of this size was chosen, or its rule could not be fitted\n";
  }
  text += table.render() + missing;
  // A best size of 0 means that no size has a validated rate. This must return before rateOf is
  // dereferenced below, which relies on a nonzero best size being among the rates.
  if (v.result.bestSize == 0) return text + "No size has a validated rate\n";
  const SizeRate& best = *rateOf(v, v.result.bestSize);
  // The margin quoted is the standard error of the best size, not that of the size the rule
  // chooses.
  text += "Best validated rate: size " + std::to_string(best.size) + ", " + fixedPoint(best.percent, 2) +
          " %; the one-standard-error rule chooses size " + std::to_string(v.result.oneErrorSize) +
          ", the smallest within " + fixedPoint(best.standardError, 2) + " of it\n";
  return text;
}

// The leading comma lets this be appended directly to a command's own header. It holds seven
// columns; a column added here needs its comma in emptyValidationFields and its value in
// validationCsvRows.
std::string validationCsvColumns() {
  return ",apparent_percent,validated_percent,standard_error,hits,classified,same_subset_folds,choice";
}

std::string emptyValidationFields() { return ",,,,,,,"; }

// With ownAfterVariables of 2, the variables are followed by two commas for the command's empty
// columns and a third that opens apparent_percent. The count must not be negative, since the cast
// to an unsigned size would make it huge.
std::string validationCsvRows(const SelectionValidation& v, const std::vector<std::string>& variables,
                              int ownAfterVariables) {
  std::string text;
  for (std::size_t k = 0; k < v.result.rates.size(); ++k) {
    const SizeRate& r = v.result.rates[k];
    // Hits and classified are written even where the rate is undefined; only the rates and the
    // standard error become empty fields.
    text += "validation,," + std::to_string(r.size) + "," + csvField(joinedNames(variables, v.chosen[k])) +
            std::string(static_cast<std::size_t>(ownAfterVariables), ',') + "," +
            (std::isnan(v.apparent[k]) ? "" : shortest(v.apparent[k])) + "," + (r.defined ? shortest(r.percent) : "") +
            "," + (r.defined ? shortest(r.standardError) : "") + "," + std::to_string(r.hits) + "," +
            std::to_string(r.classified) + "," + std::to_string(v.foldsAgreeing(k)) + "," + choiceOf(v, r.size) + "\n";
  }
  return text;
}

nlohmann::ordered_json validationJson(const SelectionValidation& v, const std::vector<std::string>& variables) {
  nlohmann::ordered_json doc;
  doc["folds"] = v.plan.folds;
  doc["repeats"] = v.plan.repeats;
  doc["seed"] = v.plan.seed;
  doc["stratified"] = true;
  doc["chosen_by"] = v.criterion;
  doc["priors"] = v.priors.said;
  doc["apparent"] = v.apparentSaid;
  // At this level standard_error says how the error was obtained; inside each entry of sizes the
  // same key holds the number.
  doc["standard_error"] = "fold to fold";
  doc["sizes"] = nlohmann::ordered_json::array();
  for (std::size_t k = 0; k < v.result.rates.size(); ++k) {
    const SizeRate& r = v.result.rates[k];
    nlohmann::ordered_json e;
    e["size"] = r.size;
    e["variables"] = namesJson(variables, v.chosen[k]);
    // A default-constructed json value is null, and wrapping both branches gives the conditional a
    // single type.
    e["apparent_percent"] =
        std::isnan(v.apparent[k]) ? nlohmann::ordered_json() : nlohmann::ordered_json(v.apparent[k]);
    e["validated_percent"] = r.defined ? nlohmann::ordered_json(r.percent) : nlohmann::ordered_json();
    e["standard_error"] = r.defined ? nlohmann::ordered_json(r.standardError) : nlohmann::ordered_json();
    e["hits"] = r.hits;
    e["classified"] = r.classified;
    e["folds_without_rate"] = r.missing;
    e["same_subset_folds"] = v.foldsAgreeing(k);
    doc["sizes"].push_back(e);
  }
  // Size 0 stands for no choice and becomes null, here and for the one-standard-error size.
  doc["best_size"] = v.result.bestSize == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(v.result.bestSize);
  doc["one_standard_error_size"] =
      v.result.oneErrorSize == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(v.result.oneErrorSize);
  // One entry per fold outcome, with repeat and fold counted from 1. Hits are null for a fold that
  // was not classified, which keeps it apart from a fold with 0 hits.
  doc["choices"] = nlohmann::ordered_json::array();
  for (const engines::validation::FoldOutcome& o : v.result.outcomes)
    doc["choices"].push_back({{"repeat", o.repeat + 1},
                              {"fold", o.fold + 1},
                              {"size", o.size},
                              {"variables", namesJson(variables, o.variables)},
                              {"held_out", o.heldOut},
                              {"hits", o.classified ? nlohmann::ordered_json(o.hits) : nlohmann::ordered_json()}});
  return doc;
}

}  // namespace predsel
