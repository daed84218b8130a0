/*
 * Writes a fitted rule as JSON and reads one back as a StoredRule. Reading keeps an order: the
 * format and version first, then the data's description and the names, then the numbers, because
 * readRule takes its dimensions from the lists of names and compares the group sizes with the
 * record count. completeRule then finishes the rule from what was read, and the factor and
 * functions in the file are not used. ModelReader holds the file's name, so that a failed check
 * becomes a CommandError that names it.
 */
#include "predsel/commands/rule_model.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "about/about.h"
#include "predsel/command_error.h"
#include "predsel/commands/data_checksum.h"
#include "predsel/input/text_source.h"
#include "predsel/pictures/plot_canvas.h"

namespace predsel {

const char* const ruleModelFormat = "predsel linear discriminant rule";

namespace {

using Json = nlohmann::ordered_json;

// Row by row: element (1, 2) of a matrix of 3 columns is at 1 * 3 + 2 = 5.
std::size_t index(int i, int j, int n) { return static_cast<std::size_t>(i * n + j); }

// One inner array per row; ModelReader::matrix turns such an array back into the flat vector.
Json rows(const std::vector<double>& values, int count, int columns) {
  Json m = Json::array();
  for (int i = 0; i < count; ++i) {
    Json row = Json::array();
    for (int j = 0; j < columns; ++j) row.push_back(values[index(i, j, columns)]);
    m.push_back(row);
  }
  return m;
}

// Names and labels as text: a file's names are bytes, JSON's strings are
// text, and classify finds the names of a file in this form.
// Two names that are the same text could not be told apart when the rule
// is read back: such a rule cannot be stored.
std::vector<std::string> asText(const std::vector<std::string>& names, const char* what) {
  std::vector<std::string> text;
  for (const std::string& name : names) {
    text.push_back(validUtf8(name));
    // The bound k + 1 < size leaves out the text just added, which would otherwise match itself.
    // The two lists run in step, so names[k] is the original spelling of text[k], and the message
    // can show both originals.
    for (std::size_t k = 0; k + 1 < text.size(); ++k)
      if (text[k] == text.back())
        throw CommandError::failed(std::string("--model: the ") + what + " " + predsel::quoted(names[k]) + " and " +
                                   predsel::quoted(name) + " are the same text (" + predsel::quoted(text.back()) +
                                   ") once their bytes that are not UTF-8 are replaced; rename one of them");
  }
  return text;
}

}  // namespace

std::string ruleModelDocument(const RuleAnalysis& a) {
  const GroupedData& d = a.loaded->data;
  const engines::rule::LinearRule& r = a.rule;
  const int g = r.groups, p = r.variables;
  // ordered_json writes the keys in the order they are set here, so the format and its version
  // open the file.
  Json doc;
  doc["format"] = ruleModelFormat;
  doc["format_version"] = ruleModelVersion;
  doc["program"] = about::versionLine("predsel");
  doc["data"] = {{"file", validUtf8(d.source)},
                 {"records", d.recordCount()},
                 {"checksum", {{"method", dataChecksumMethod}, {"sha256", dataChecksum(d)}}}};
  doc["group_column"] = validUtf8(d.groupColumn);
  doc["groups"] = asText(d.groupLabels, "groups");
  doc["group_sizes"] = r.groupSizes;
  doc["priors"] = {{"kind", a.priors.said}, {"values", r.priors}};
  // The group column goes through asText with the predictors, because ruleModelOf refuses a model
  // whose group column equals a predictor. It is then dropped, as "variables" holds the predictors
  // alone.
  std::vector<std::string> names = d.variables;
  names.push_back(d.groupColumn);
  names = asText(names, "columns");
  names.pop_back();
  doc["variables"] = names;
  std::vector<double> means;
  for (int h = 0; h < g; ++h)
    for (int j = 0; j < p; ++j) means.push_back(r.mean(h, j));
  doc["means"] = rows(means, g, p);
  // readRule takes the means as this origin and the differences from it; "means" above is not read
  // back.
  doc["origin"] = r.origin;
  doc["means_from_origin"] = rows(r.centredMeans, g, p);
  doc["covariance"] = rows(r.covariance, p, p);
  doc["degrees_of_freedom"] = r.freedom();
  doc["cholesky_factor"] = rows(r.factor, p, p);
  doc["classification_functions"] = {{"coefficients", rows(a.functions.coefficients, g, p)},
                                     {"constants", a.functions.constants}};
  doc["canonical"] = {{"eigenvalues", a.canonical.eigenvalues},
                      {"raw", rows(a.canonical.raw, p, a.canonical.count)},
                      {"constants", a.canonicalConstants}};
  // With the replace handler, bytes that are not UTF-8 become the replacement character, where the
  // default handler would throw.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

namespace {

// The checks of a model file's keys, each failure a message naming the
// file and the key.
class ModelReader {
 public:
  // The name is held by value but the document by reference, so the document must outlive the
  // reader; ruleModelOf declares it first.
  ModelReader(std::string source, const nlohmann::json& doc) : source_(std::move(source)), doc_(doc) {}

  // Never returns, and the checks rely on that: key(), for one, goes straight on to at() after its
  // test.
  [[noreturn]] void fail(const std::string& what) const { throw CommandError::failed(source_ + ": " + what); }

  const nlohmann::json& key(const char* name) const {
    if (!doc_.contains(name)) fail("no \"" + std::string(name) + "\"");
    return doc_.at(name);
  }

  std::string text(const nlohmann::json& value, const std::string& what) const {
    if (!value.is_string()) fail(what + " is not a text");
    return value.get<std::string>();
  }

  std::vector<std::string> names(const char* name) const {
    const nlohmann::json& value = key(name);
    if (!value.is_array() || value.empty()) fail("\"" + std::string(name) + "\" is not a list of names");
    std::vector<std::string> list;
    std::set<std::string> seen;
    for (const auto& item : value) {
      list.push_back(text(item, "an item of \"" + std::string(name) + "\""));
      // insert reports false in `second` when the name is already in the set. The set serves this
      // test alone; the list keeps the order of the file, which the rows of numbers follow.
      if (!seen.insert(list.back()).second)
        fail("\"" + std::string(name) + "\" names " + predsel::quoted(list.back()) + " twice");
    }
    return list;
  }

  double number(const nlohmann::json& value, const std::string& what) const {
    // The type is tested before get, which would throw the JSON library's own exception on a text,
    // without the file's name or the key.
    if (!value.is_number() || !std::isfinite(value.get<double>())) fail(what + " is not a finite number");
    return value.get<double>();
  }

  std::size_t count(const nlohmann::json& value, const std::string& what) const {
    // The parser stores a whole number without a sign as unsigned, so -3 and 3.0 fail the first
    // test and 0 the second.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() == 0) fail(what + " is not a positive whole number");
    return static_cast<std::size_t>(value.get<std::uint64_t>());
  }

  std::vector<double> numbers(const nlohmann::json& value, std::size_t length, const std::string& what) const {
    if (!value.is_array() || value.size() != length)
      fail(what + " is not a list of " + std::to_string(length) + " numbers");
    std::vector<double> list;
    for (const auto& item : value) list.push_back(number(item, "an item of " + what));
    return list;
  }

  std::vector<double> matrix(const char* name, std::size_t rows, std::size_t columns) const {
    const nlohmann::json& value = key(name);
    const std::string what = "\"" + std::string(name) + "\"";
    // The count of rows is checked here and the length of each row by numbers(). A 2 by 3 matrix
    // gives 6 values, the second row starting at index 3.
    if (!value.is_array() || value.size() != rows)
      fail(what + " is not " + std::to_string(rows) + " rows of " + std::to_string(columns) + " numbers");
    std::vector<double> all;
    for (const auto& row : value) {
      const std::vector<double> r = numbers(row, columns, "a row of " + what);
      all.insert(all.end(), r.begin(), r.end());
    }
    return all;
  }

 private:
  std::string source_;
  const nlohmann::json& doc_;
};

nlohmann::json parsedModel(const SourceText& text) {
  // The catch is for the JSON library's exceptions, so the CommandError thrown inside passes
  // through: a file holding [1, 2] gets the first message, and one that does not parse gets the
  // second.
  try {
    nlohmann::json doc = nlohmann::json::parse(text.bytes);
    if (!doc.is_object()) throw CommandError::failed(text.name + ": not a rule written by predsel rule --model");
    return doc;
  } catch (const nlohmann::json::exception&) {
    throw CommandError::failed(text.name + ": not a rule written by predsel rule --model (it is not JSON)");
  }
}

void checkFormat(const ModelReader& m, const nlohmann::json& doc) {
  // Tested on the document and not through key(), so that other JSON files are told they are not a
  // rule instead of that a key is absent.
  if (!doc.contains("format") || !doc.at("format").is_string() || doc.at("format") != ruleModelFormat)
    m.fail("not a rule written by predsel rule --model (its \"format\" is not \"" + std::string(ruleModelFormat) +
           "\")");
  const nlohmann::json& version = m.key("format_version");
  if (!version.is_number_integer() || version.get<std::int64_t>() != ruleModelVersion)
    m.fail("a rule of format version " + version.dump() + "; this predsel reads version " +
           std::to_string(ruleModelVersion));
}

void readData(const ModelReader& m, StoredRule& s) {
  const nlohmann::json& data = m.key("data");
  if (!data.is_object() || !data.contains("file") || !data.contains("records") || !data.contains("checksum"))
    m.fail("\"data\" does not give the file, the records and the checksum");
  s.dataFile = m.text(data.at("file"), "the data's \"file\"");
  s.records = m.count(data.at("records"), "the data's \"records\"");
  const nlohmann::json& checksum = data.at("checksum");
  if (!checksum.is_object() || !checksum.contains("sha256")) m.fail("the data's \"checksum\" has no \"sha256\"");
  s.checksum = m.text(checksum.at("sha256"), "the data's checksum");
}

void readRule(const ModelReader& m, StoredRule& s) {
  engines::rule::LinearRule& r = s.rule;
  // Both lists of names must be filled before this call: the sizes below are checked against g and
  // p.
  const std::size_t g = s.groups.size(), p = s.variables.size();
  if (g < 2) m.fail("a rule needs two groups or more");
  // Larger ones would take the eigenvalues minutes; rule writes none.
  if (p > largestStoredRule)
    m.fail("a rule of " + std::to_string(p) + " predictors; predsel's rules have at most " +
           std::to_string(largestStoredRule));
  r.groups = static_cast<int>(g);
  r.variables = static_cast<int>(p);
  for (std::size_t j = 0; j < p; ++j) r.columns.push_back(static_cast<int>(j));
  const nlohmann::json& sizes = m.key("group_sizes");
  if (!sizes.is_array() || sizes.size() != g) m.fail("\"group_sizes\" is not one size per group");
  for (const auto& size : sizes) r.groupSizes.push_back(m.count(size, "a group size"));
  for (std::size_t n : r.groupSizes) r.records += n;
  if (r.records != s.records) m.fail("the group sizes do not add up to the data's records");
  // N - G is the divisor of the pooled covariance and has to be positive: two groups of sizes 1
  // and 1 are refused, 1 and 2 pass.
  if (r.records <= g) m.fail("a rule needs more records than groups");
  const nlohmann::json& priors = m.key("priors");
  if (!priors.is_object() || !priors.contains("values")) m.fail("\"priors\" has no \"values\"");
  r.priors = m.numbers(priors.at("values"), g, "the priors");
  double sum = 0.0;
  for (double prior : r.priors) {
    // Both ends are excluded: with two groups or more, a prior of 1 would leave 0 for the others.
    if (!(prior > 0.0) || !(prior < 1.0)) m.fail("a prior is not between 0 and 1");
    sum += prior;
  }
  // Leaves room for priors written with rounded decimals: three of 0.3333333 are off by 1e-7 and
  // pass, three of 0.333 are off by 1e-3 and do not.
  if (std::fabs(sum - 1.0) > 1e-6) m.fail("the priors do not sum to 1");
  r.origin = m.numbers(m.key("origin"), p, "\"origin\"");
  r.centredMeans = m.matrix("means_from_origin", g, p);
  r.covariance = m.matrix("covariance", p, p);
  // j < i visits each pair off the diagonal once. The comparison can be exact because equal
  // doubles are written with the same digits and read back equal.
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (r.covariance[i * p + j] != r.covariance[j * p + i]) m.fail("\"covariance\" is not symmetric");
}

}  // namespace

StoredRule readRuleModel(const std::string& path) { return ruleModelOf(readSource(path)); }

StoredRule ruleModelOf(const SourceText& text) {
  const nlohmann::json doc = parsedModel(text);
  const ModelReader m(text.name, doc);
  checkFormat(m, doc);
  StoredRule s;
  s.source = text.name;
  readData(m, s);
  s.groupColumn = m.text(m.key("group_column"), "\"group_column\"");
  s.groups = m.names("groups");
  s.variables = m.names("variables");
  if (std::find(s.variables.begin(), s.variables.end(), s.groupColumn) != s.variables.end())
    m.fail("the group column is one of the predictors");
  readRule(m, s);
  // s.rule is moved from here and must not be read until the completed rule is moved back below;
  // on failure s is dropped with the exception.
  engines::rule::Fit fit = engines::rule::completeRule(std::move(s.rule));
  if (fit.status != engines::rule::FitStatus::ok)
    m.fail(
        "\"covariance\" is not positive definite: singular to working precision, or a variable without "
        "variance");
  s.rule = std::move(fit.rule);
  return s;
}

}  // namespace predsel
