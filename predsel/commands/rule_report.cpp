/*
 * Renders a finished RuleAnalysis as a text report, a CSV table with one value per line, a JSON
 * document and a CSV with one line per record. The functions return strings and change nothing in
 * the analysis, so they can be called in any order, and the caller does the writing. The text
 * report rounds its numbers, while the CSV and JSON are given the unrounded doubles. Matrices are
 * flat vectors read through index(), and names come from the loaded data, which must still exist.
 */
#include "predsel/commands/rule_report.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "about/about.h"
#include "predsel/commands/command_support.h"
#include "predsel/output/text_table.h"

namespace predsel {

std::string reportNumber(double value) {
  const std::string text = significantShort(value, 7);
  // A negative zero would show a sign that means nothing to the reader.
  return text == "-0" ? "0" : text;
}

std::string hitRateText(std::size_t hits, std::size_t total) {
  // Leave-one-out can have a total of 0 when no record could be classified, and the division below
  // would then be 0 by 0. Otherwise 45 of 50 gives "90.00 % (45 of 50)".
  if (total == 0) return "no records";
  return fixedPoint(100.0 * static_cast<double>(hits) / static_cast<double>(total), 2) + " % (" + std::to_string(hits) +
         " of " + std::to_string(total) + ")";
}

// A row is the group a record belongs to and a column the group it was assigned to. The labels
// must be in group order and at least table.groups long, as the loops index them by group number.
std::string confusionTable(const engines::rule::Confusion& table, const std::vector<std::string>& labels) {
  std::vector<std::string> headings = {"records"};
  for (const std::string& label : labels) headings.push_back(label);
  headings.push_back("percent");
  headings.push_back("group");
  TextTable text(headings);
  // A group without records gets "-", as it has no hit rate.
  const auto percent = [](std::size_t hits, std::size_t total) {
    return total == 0 ? std::string("-")
                      : fixedPoint(100.0 * static_cast<double>(hits) / static_cast<double>(total), 2);
  };
  // Column sums, gathered while the rows are built, for the last line. Rows of 8, 2 and 1, 9 give
  // 9 and 11 there, 20 records in all and, with 17 hits, 85.00 percent.
  std::vector<std::size_t> assignedTo(labels.size(), 0);
  for (int h = 0; h < table.groups; ++h) {
    std::vector<std::string> row = {std::to_string(table.ofGroup(h))};
    for (int k = 0; k < table.groups; ++k) {
      row.push_back(std::to_string(table.count(h, k)));
      assignedTo[static_cast<std::size_t>(k)] += table.count(h, k);
    }
    row.push_back(percent(table.hits(h), table.ofGroup(h)));
    row.push_back(labels[static_cast<std::size_t>(h)]);
    text.add(row);
  }
  std::vector<std::string> total = {std::to_string(table.total())};
  for (std::size_t count : assignedTo) total.push_back(std::to_string(count));
  total.push_back(percent(table.hits(), table.total()));
  total.push_back("(all)");
  text.add(total);
  return text.render();
}

namespace {

const GroupedData& dataOf(const RuleAnalysis& a) { return a.loaded->data; }

// The third argument is the number of columns, not of rows: c.count for the canonical matrices, p
// for the covariance and the classification coefficients.
std::size_t index(int i, int j, int n) { return static_cast<std::size_t>(i * n + j); }

// A table of numbers with one row per variable, named last.
std::string variableRows(const RuleAnalysis& a, const std::vector<std::string>& headings,
                         const std::function<double(int variable, int column)>& value, int columns) {
  // `headings` must hold `columns` entries, so that with the name added the heading has as many
  // cells as a row.
  std::vector<std::string> all = headings;
  all.push_back("variable");
  TextTable table(all);
  for (int j = 0; j < a.rule.variables; ++j) {
    std::vector<std::string> row;
    for (int c = 0; c < columns; ++c) row.push_back(reportNumber(value(j, c)));
    row.push_back(dataOf(a).variables[static_cast<std::size_t>(j)]);
    table.add(row);
  }
  return table.render();
}

// The functions are numbered from 1 for the reader, while the arrays behind them start at 0.
std::vector<std::string> functionNumbers(int count) {
  std::vector<std::string> numbers;
  for (int k = 1; k <= count; ++k) numbers.push_back(std::to_string(k));
  return numbers;
}

std::string priorsLine(const RuleAnalysis& a) {
  std::string line = "Priors: " + a.priors.said + " (";
  for (std::size_t h = 0; h < a.groups(); ++h)
    line += (h ? ", " : "") + dataOf(a).groupLabels[h] + " " + reportNumber(a.rule.priors[h]);
  return line + ")\n";
}

std::string meansAndCovariance(const RuleAnalysis& a) {
  const GroupedData& d = dataOf(a);
  const int g = a.rule.groups, p = a.rule.variables;
  // The added heading belongs to column g, for which the lambda below returns the grand mean;
  // hence the g + 1 columns. With 3 groups, columns 0 to 2 are the group means and column 3 is
  // "(all)".
  std::vector<std::string> groups = d.groupLabels;
  groups.push_back("(all)");
  std::string text = "\nGroup means\n";
  text += variableRows(
      a, groups, [&](int j, int h) { return h < g ? a.rule.mean(h, j) : a.rule.grandMean(j); }, g + 1);
  text += "\nPooled within-group covariance matrix (divisor N - G = " + std::to_string(a.rule.freedom()) + ")\n";
  text += variableRows(
      a, d.variables, [&](int i, int j) { return a.rule.covariance[index(i, j, p)]; }, p);
  return text;
}

std::string classificationFunctions(const RuleAnalysis& a) {
  const GroupedData& d = dataOf(a);
  const int g = a.rule.groups, p = a.rule.variables;
  std::vector<std::string> headings = d.groupLabels;
  headings.push_back("variable");
  TextTable table(headings);
  // The loop runs one step past the variables: at j == p the row holds the constants, which are
  // added to the sum of coefficients times values to give a group's function.
  for (int j = 0; j <= p; ++j) {
    std::vector<std::string> row;
    for (int h = 0; h < g; ++h)
      row.push_back(reportNumber(j < p ? a.functions.coefficients[index(h, j, p)]
                                       : a.functions.constants[static_cast<std::size_t>(h)]));
    row.push_back(j < p ? d.variables[static_cast<std::size_t>(j)] : "(constant)");
    table.add(row);
  }
  return "\nClassification functions: a record is assigned to the group whose function is largest\n" + table.render();
}

std::string canonicalSummary(const RuleAnalysis& a) {
  const engines::rule::CanonicalFunctions& c = a.canonical;
  std::string text = "\nCanonical discriminant functions (the eigenvalues of W^-1 B)\n";
  // Without functions there is nothing to tabulate, and canonicalCoefficients returns an empty
  // text in the same case.
  if (c.count == 0) return text + "  none: the group means do not differ beyond rounding\n";
  TextTable table({"eigenvalue", "percent", "cumulative", "correlation", "function"});
  double cumulative = 0.0;
  for (int k = 0; k < c.count; ++k) {
    // Added before the row is built, so that a row's cumulative figure includes its own share:
    // shares 0.9 and 0.1 print 90.00 and 100.00.
    cumulative += c.shares[static_cast<std::size_t>(k)];
    table.add({reportNumber(c.eigenvalues[static_cast<std::size_t>(k)]),
               fixedPoint(100.0 * c.shares[static_cast<std::size_t>(k)], 2), fixedPoint(100.0 * cumulative, 2),
               reportNumber(c.correlations[static_cast<std::size_t>(k)]), std::to_string(k + 1)});
  }
  text += table.render();
  // The test also keeps the difference positive, so the cast to an unsigned type cannot wrap
  // around. With 3 possible and 2 found, one function is reported as left out.
  if (c.count < c.possible)
    text += "  " + counted(static_cast<std::size_t>(c.possible - c.count), "further function") +
            " left out: its eigenvalue is 0 to working precision (the group means do not differ in that direction)\n";
  text += "Wilks' lambda: " + reportNumber(c.wilksLambda) + "\n";
  return text;
}

std::string canonicalCoefficients(const RuleAnalysis& a) {
  const engines::rule::CanonicalFunctions& c = a.canonical;
  const GroupedData& d = dataOf(a);
  if (c.count == 0) return "";
  const std::vector<std::string> numbers = functionNumbers(c.count);
  std::vector<std::string> headings = numbers;
  headings.push_back("variable");
  TextTable raw(headings);
  // This table is not built by variableRows because of its last row: at j == a.rule.variables it
  // shows the constants computed in analyseRule.
  for (int j = 0; j <= a.rule.variables; ++j) {
    std::vector<std::string> row;
    for (int k = 0; k < c.count; ++k)
      row.push_back(reportNumber(j < a.rule.variables ? c.raw[index(j, k, c.count)]
                                                      : a.canonicalConstants[static_cast<std::size_t>(k)]));
    row.push_back(j < a.rule.variables ? d.variables[static_cast<std::size_t>(j)] : "(constant)");
    raw.add(row);
  }
  std::string text =
      "\nRaw canonical coefficients: each score has pooled within-group variance 1 and mean 0 over all records; "
      "each function's largest standardized coefficient is positive\n" +
      raw.render();
  text += "\nStandardized canonical coefficients (raw times the pooled within-group standard deviation)\n";
  text += variableRows(
      a, numbers, [&](int j, int k) { return c.standardized[index(j, k, c.count)]; }, c.count);
  text += "\nStructure correlations (pooled within-group correlations of the variables with the scores)\n";
  text += variableRows(
      a, numbers, [&](int j, int k) { return c.structure[index(j, k, c.count)]; }, c.count);
  // The centroids have the same function columns, so the headings are used again with just the
  // last one renamed. This has to come after `raw` was built from them.
  headings.back() = "group";
  TextTable centroids(headings);
  for (int h = 0; h < a.rule.groups; ++h) {
    std::vector<std::string> row;
    for (int k = 0; k < c.count; ++k) row.push_back(reportNumber(c.centroids[index(h, k, c.count)]));
    row.push_back(d.groupLabels[static_cast<std::size_t>(h)]);
    centroids.add(row);
  }
  return text + "\nGroup centroids (each group's mean scores)\n" + centroids.render();
}

std::string classificationTables(const RuleAnalysis& a) {
  const GroupedData& d = dataOf(a);
  std::string text =
      "\nClassification table by resubstitution: each record classified by the rule of all records (rows: the "
      "records' groups; columns: the groups assigned)\n" +
      confusionTable(a.resubstitution, d.groupLabels);
  text += "\nClassification table by leave-one-out: each record classified by the rule fitted without it\n" +
          confusionTable(a.withoutEach, d.groupLabels);
  // These are the records that classifyEachRecord kept out of withoutEach: of 150 records with 2
  // such, the table above totals 148, and so does the leave-one-out hit rate below.
  const std::size_t without = a.singularWithout + a.onlyRecordOfGroup;
  if (without > 0) {
    text += "  Not in this table: " + counted(without, "record") + " without a rule when left out (";
    if (a.singularWithout > 0) text += std::to_string(a.singularWithout) + " leave the pooled covariance singular";
    // The comma is wanted just when both reasons are given.
    if (a.singularWithout > 0 && a.onlyRecordOfGroup > 0) text += ", ";
    if (a.onlyRecordOfGroup > 0) text += std::to_string(a.onlyRecordOfGroup) + " the only record of its group";
    text += ")\n";
  }
  text += "\nHit rate: " + hitRateText(a.resubstitution.hits(), a.resubstitution.total()) + " by resubstitution, " +
          hitRateText(a.withoutEach.hits(), a.withoutEach.total()) + " by leave-one-out\n";
  return text;
}

// The subset is close to singular when its within-group correlations
// leave a direction of so little variance that the coefficients keep
// fewer than about eight digits.
std::string collinearityNote(const RuleAnalysis& a) {
  // A double carries about 16 significant digits, and a ratio of 1e-8 can cost about half of them.
  // A ratio of 3e-9 prints the note, 1e-7 does not.
  if (a.rule.conditioning >= 1e-8) return "";
  return "Note: the variables are nearly collinear within the groups (the smallest eigenvalue of their "
         "within-group correlation matrix is " +
         significantShort(a.rule.conditioning, 2) + " times the largest): the coefficients are poorly determined\n";
}

}  // namespace

// The pieces are joined without tests because the optional ones, collinearityNote and
// canonicalCoefficients, return an empty text when they have nothing to say. The sections from the
// means on start with their own blank line, so they can be reordered without touching the spacing.
std::string ruleTextReport(const RuleAnalysis& a) {
  std::string text = about::versionLine("predsel") + ": the linear discriminant rule of " +
                     counted(a.loaded->data.variableCount(), "predictor") + " and " + std::to_string(a.rule.groups) +
                     " groups\n\n" + dataSummary(*a.loaded) + priorsLine(a) + collinearityNote(a);
  return text + meansAndCovariance(a) + classificationFunctions(a) + canonicalSummary(a) + canonicalCoefficients(a) +
         classificationTables(a);
}

namespace {

// Collects lines of table, row, column and value. The row and column may be names from the data
// and go through csvField; the table and the value are written as they stand, so they must not
// contain a comma or a quote.
struct CsvRows {
  std::string text = "table,row,column,value\n";
  void add(const std::string& table, const std::string& row, const std::string& column, const std::string& value) {
    text += table + "," + csvField(row) + "," + csvField(column) + "," + value + "\n";
  }
  // Doubles come through here to be turned into text; counts are passed as text already and take
  // the other overload.
  void add(const std::string& table, const std::string& row, const std::string& column, double value) {
    add(table, row, column, shortest(value));
  }
};

}  // namespace

// A value that belongs to a row or a column alone leaves the other field empty: a prior has a
// group but no column, a grand mean a variable but no row. The number of canonical functions sets
// how many lines the canonical tables get, possibly none.
std::string ruleCsvTable(const RuleAnalysis& a) {
  const GroupedData& d = dataOf(a);
  const engines::rule::CanonicalFunctions& c = a.canonical;
  const int g = a.rule.groups, p = a.rule.variables;
  const auto label = [&](int h) { return d.groupLabels[static_cast<std::size_t>(h)]; };
  const auto variable = [&](int j) { return d.variables[static_cast<std::size_t>(j)]; };
  CsvRows rows;
  for (int h = 0; h < g; ++h) rows.add("group_size", label(h), "", std::to_string(a.rule.groupSizes[h]));
  for (int h = 0; h < g; ++h) rows.add("prior", label(h), "", a.rule.priors[static_cast<std::size_t>(h)]);
  for (int h = 0; h < g; ++h)
    for (int j = 0; j < p; ++j) rows.add("mean", label(h), variable(j), a.rule.mean(h, j));
  for (int j = 0; j < p; ++j) rows.add("grand_mean", "", variable(j), a.rule.grandMean(j));
  // Both triangles are written, so a pair of variables can be looked up in either order; 4
  // variables give 16 lines.
  for (int i = 0; i < p; ++i)
    for (int j = 0; j < p; ++j) rows.add("covariance", variable(i), variable(j), a.rule.covariance[index(i, j, p)]);
  for (int h = 0; h < g; ++h) {
    for (int j = 0; j < p; ++j)
      rows.add("classification", label(h), variable(j), a.functions.coefficients[index(h, j, p)]);
    rows.add("classification_constant", label(h), "", a.functions.constants[static_cast<std::size_t>(h)]);
  }
  for (int k = 0; k < c.count; ++k) {
    const std::string number = std::to_string(k + 1);
    rows.add("eigenvalue", number, "", c.eigenvalues[static_cast<std::size_t>(k)]);
    rows.add("share", number, "", c.shares[static_cast<std::size_t>(k)]);
    rows.add("canonical_correlation", number, "", c.correlations[static_cast<std::size_t>(k)]);
  }
  // Outside the loop over the functions, so lambda is written even when there are none.
  rows.add("wilks_lambda", "", "", c.wilksLambda);
  // The first entry spells out std::pair to fix the element type of the list, to which the plain
  // braces after it are converted. One loop serves the three matrices because they share a shape,
  // p rows by c.count columns; a matrix of another shape cannot join the list.
  for (const auto& [table, values] :
       {std::pair{"raw", &c.raw}, {"standardized", &c.standardized}, {"structure", &c.structure}})
    for (int j = 0; j < p; ++j)
      for (int k = 0; k < c.count; ++k)
        rows.add(table, variable(j), std::to_string(k + 1), (*values)[index(j, k, c.count)]);
  for (int k = 0; k < c.count; ++k)
    rows.add("raw_constant", "", std::to_string(k + 1), a.canonicalConstants[static_cast<std::size_t>(k)]);
  for (int h = 0; h < g; ++h)
    for (int k = 0; k < c.count; ++k)
      rows.add("centroid", label(h), std::to_string(k + 1), c.centroids[index(h, k, c.count)]);
  // Pointers, so that the tables are not copied. The row is the record's own group and the column
  // the group assigned, as in confusionTable.
  for (const auto& [table, confusion] :
       {std::pair{"resubstitution", &a.resubstitution}, {"leave_one_out", &a.withoutEach}})
    for (int h = 0; h < g; ++h)
      for (int k = 0; k < g; ++k) rows.add(table, label(h), label(k), std::to_string(confusion->count(h, k)));
  return rows.text;
}

namespace {

nlohmann::ordered_json matrixJson(const std::vector<double>& values, int rows, int columns) {
  nlohmann::ordered_json m = nlohmann::ordered_json::array();
  for (int i = 0; i < rows; ++i) {
    // Made as an array explicitly, because a default JSON value is null: with no canonical
    // functions a row is then [] and the matrix still has one entry per variable or group.
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    for (int j = 0; j < columns; ++j) row.push_back(values[index(i, j, columns)]);
    m.push_back(row);
  }
  return m;
}

nlohmann::ordered_json tableJson(const engines::rule::Confusion& t) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (int h = 0; h < t.groups; ++h) {
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    for (int k = 0; k < t.groups; ++k) row.push_back(t.count(h, k));
    rows.push_back(row);
  }
  nlohmann::ordered_json j;
  j["table"] = rows;
  j["hits"] = t.hits();
  j["records"] = t.total();
  // Left out when there are no records: 0 / 0 is not a number, and the JSON library would write it
  // as null.
  if (t.total() > 0) j["percent"] = 100.0 * static_cast<double>(t.hits()) / static_cast<double>(t.total());
  return j;
}

}  // namespace

std::string ruleJsonDocument(const RuleAnalysis& a) {
  const engines::rule::CanonicalFunctions& c = a.canonical;
  const int g = a.rule.groups, p = a.rule.variables;
  nlohmann::ordered_json doc;
  doc["program"] = about::versionLine("predsel");
  doc["command"] = "rule";
  doc["data"] = dataJson(*a.loaded);
  doc["priors"] = {{"kind", a.priors.said}, {"values", a.rule.priors}};
  // Gathered group by group, with the variables running fastest, which is the row order matrixJson
  // expects for g rows of p columns.
  std::vector<double> means;
  for (int h = 0; h < g; ++h)
    for (int j = 0; j < p; ++j) means.push_back(a.rule.mean(h, j));
  doc["means"] = matrixJson(means, g, p);
  std::vector<double> grand;
  for (int j = 0; j < p; ++j) grand.push_back(a.rule.grandMean(j));
  doc["grand_mean"] = grand;
  doc["covariance"] = matrixJson(a.rule.covariance, p, p);
  doc["degrees_of_freedom"] = a.rule.freedom();
  doc["classification_functions"] = {{"coefficients", matrixJson(a.functions.coefficients, g, p)},
                                     {"constants", a.functions.constants}};
  nlohmann::ordered_json canonical;
  canonical["functions"] = c.count;
  canonical["eigenvalues"] = c.eigenvalues;
  canonical["shares"] = c.shares;
  canonical["correlations"] = c.correlations;
  canonical["wilks_lambda"] = c.wilksLambda;
  canonical["raw"] = matrixJson(c.raw, p, c.count);
  canonical["constants"] = a.canonicalConstants;
  canonical["standardized"] = matrixJson(c.standardized, p, c.count);
  canonical["structure"] = matrixJson(c.structure, p, c.count);
  canonical["centroids"] = matrixJson(c.centroids, g, c.count);
  doc["canonical"] = canonical;
  doc["resubstitution"] = tableJson(a.resubstitution);
  nlohmann::ordered_json without = tableJson(a.withoutEach);
  // Just the leave-one-out table has such records. Its "records" and these two counts add up to
  // the number of records in the data, and its "percent" is of the classified ones.
  without["not_classified"] = {{"singular_without", a.singularWithout}, {"only_record_of_group", a.onlyRecordOfGroup}};
  doc["leave_one_out"] = without;
  // Labels and names go in as the data's bytes, and the replace handler keeps a byte that is not
  // UTF-8 from ending the report with an exception. The `false` leaves other non-ASCII characters
  // unescaped.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The heading and the lines are built by separate loops that must keep the same order and counts:
// g posteriors, the leave-one-out group, g leave-one-out posteriors, then one score per function.
// A column added to one has to be added to the other.
std::string ruleSubjectsCsv(const RuleAnalysis& a) {
  const GroupedData& d = dataOf(a);
  const std::size_t g = a.groups(), functions = static_cast<std::size_t>(a.canonical.count);
  std::string text = "line,group,assigned";
  // csvField gets the prefix and the label together, so that a label with a comma is quoted as one
  // whole field.
  for (const std::string& label : d.groupLabels) text += "," + csvField("posterior_" + label);
  text += ",loo_assigned";
  for (const std::string& label : d.groupLabels) text += "," + csvField("loo_posterior_" + label);
  for (std::size_t k = 1; k <= functions; ++k) text += ",score_" + std::to_string(k);
  text += "\n";
  for (std::size_t i = 0; i < d.recordCount(); ++i) {
    text += std::to_string(d.lines[i]) + "," + csvField(d.groupLabels[static_cast<std::size_t>(d.group[i])]) + "," +
            csvField(d.groupLabels[static_cast<std::size_t>(a.assigned[i])]);
    for (std::size_t h = 0; h < g; ++h) text += "," + shortest(a.posteriorOf(i)[h]);
    // A record without a leave-one-out classification gets empty fields but the same number of
    // commas, so that the scores stay under their headings; with 3 groups that is 4 empty fields.
    const bool without = a.assignedWithout[i] >= 0;
    text += "," + (without ? csvField(d.groupLabels[static_cast<std::size_t>(a.assignedWithout[i])]) : "");
    for (std::size_t h = 0; h < g; ++h) text += "," + (without ? shortest(a.posteriorWithoutOf(i)[h]) : "");
    // With no canonical functions this adds nothing, which matches the heading.
    for (std::size_t k = 0; k < functions; ++k) text += "," + shortest(a.scores[i * functions + k]);
    text += "\n";
  }
  return text;
}

}  // namespace predsel
