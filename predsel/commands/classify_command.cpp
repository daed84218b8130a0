/*
 * Reads a stored rule and new records, classifies the records and writes the result as CSV or
 * JSON, with a text report if one is asked. runClassify drives it: paths are checked, the rule is
 * read, then the data by the rule's variables and group column. classify gathers the assignments,
 * posteriors and group comparison in one Classified, which the CSV, JSON and text renderers only
 * read. Those texts are complete before the first file is written.
 */
#include "predsel/commands/classify_command.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "about/about.h"
#include "engines/rule/posteriors.h"
#include "predsel/command_error.h"
#include "predsel/commands/classify_search.h"
#include "predsel/commands/rule_model.h"
#include "predsel/commands/rule_report.h"
#include "predsel/input/new_records.h"
#include "predsel/input/values.h"
#include "predsel/output/output_file.h"
#include "predsel/output/output_paths.h"
#include "predsel/output/text_table.h"
#include "predsel/pictures/plot_canvas.h"

namespace predsel {

namespace {

struct Classified {
  // The rule and the records are borrowed, not owned, so both must outlive the Classified.
  const StoredRule* stored = nullptr;
  const NewRecords* records = nullptr;
  std::vector<int> assigned;
  std::vector<double> posteriors;  // N x G
  std::vector<int> group;          // each record's group among the rule's; -1 other or none
  // When the file has the group column: the records of the rule's groups,
  // and the others by label in order of first appearance, and those
  // without a group.
  engines::rule::Confusion table;
  std::vector<LabelCount> otherGroups;
  // Records with a missing label are counted here and keep -1 in `group`; a label the rule does
  // not know also gives -1 but is counted in otherGroups.
  std::size_t withoutGroup = 0;

  std::size_t groups() const { return stored->groups.size(); }
  // h must be a group of the rule, 0 to G - 1. The -1 found in `group` is no valid argument, as
  // nothing is checked here.
  const std::string& label(int h) const { return stored->groups[static_cast<std::size_t>(h)]; }
};

// How the file's labels find the rule's groups: by value when every label
// of the rule and of the file is a number (1.0 is group 1, as in the data the
// rule was fitted to), else as text.
LabelKind kindOfLabels(const StoredRule& stored, const NewRecords& r) {
  // readNumber needs somewhere to put the value, but only whether the label reads as a number
  // matters here.
  double value = 0;
  const auto number = [&](const std::string& label, DecimalMark mark) {
    return readNumber(trimBlanks(label), value, mark) == NumberReading::number;
  };
  // The rule's labels are read with a decimal point whatever the data file uses; the file's labels
  // further down are read with the file's own mark.
  for (const std::string& label : stored.groups)
    if (!number(label, DecimalMark::point)) return LabelKind::text;
  // One label that is no number settles it for all: with groups 1 and 2 and a single record
  // labelled x, every label is compared as text. Missing labels have no say.
  for (std::size_t i = 0; i < r.recordCount(); ++i)
    if (!r.labelMissing[i] && !number(r.labels[i], r.decimalMark)) return LabelKind::text;
  return LabelKind::number;
}

// Must run after c.assigned is filled, because the table counts each known group against the group
// assigned. Without a group column it stops early, leaving the table as constructed and each
// record's group at -1.
void placeGroups(Classified& c) {
  const NewRecords& r = *c.records;
  c.group.assign(r.recordCount(), -1);
  if (!r.hasGroups) return;
  c.table = engines::rule::Confusion(static_cast<int>(c.groups()));
  const LabelKind kind = kindOfLabels(*c.stored, r);
  // The rule holds its labels as text, as it holds its names.
  std::vector<std::string> keys;
  // The keys keep the order of the rule's groups, so a key's position is the group's index in the
  // table, the priors and the posteriors.
  for (const std::string& label : c.stored->groups) keys.push_back(labelKey(label, kind, DecimalMark::point));
  for (std::size_t i = 0; i < r.recordCount(); ++i) {
    if (r.labelMissing[i]) {
      ++c.withoutGroup;
      continue;
    }
    // The file's label is made valid UTF-8 before it is compared, and read with the file's decimal
    // mark, so both sides are turned into keys of the same kind.
    const auto known = std::find(keys.begin(), keys.end(), labelKey(validUtf8(r.labels[i]), kind, r.decimalMark));
    if (known != keys.end()) {
      c.group[i] = static_cast<int>(known - keys.begin());
      c.table.add(c.group[i], c.assigned[i]);
      continue;
    }
    // Labels unknown to the rule are told apart by their exact spelling, not by key.
    auto other = std::find_if(c.otherGroups.begin(), c.otherGroups.end(),
                              [&](const LabelCount& l) { return l.label == r.labels[i]; });
    // insert returns the new element's position, so the count below is right even when the vector
    // has moved its storage. Appending keeps the order of first appearance.
    if (other == c.otherGroups.end()) other = c.otherGroups.insert(c.otherGroups.end(), {r.labels[i], 0});
    ++other->records;
  }
}

// The result points into both arguments, so neither may be a temporary that ends before the result
// does. The stride is the number of the rule's variables: values holds one full row of predictors
// per record.
Classified classify(const StoredRule& stored, const NewRecords& records) {
  Classified c;
  c.stored = &stored;
  c.records = &records;
  ClassifiedRecords found =
      classifyRecords(stored.rule, records.values.data(), stored.variables.size(), records.recordCount());
  c.assigned = std::move(found.assigned);
  c.posteriors = std::move(found.posteriors);
  // Comes last, since it reads c.assigned.
  placeGroups(c);
  return c;
}

// A missing label and a file without a group column both give an empty CSV field; the JSON writes
// null for them instead.
std::string labelOf(const Classified& c, std::size_t i) {
  return c.records->hasGroups && !c.records->labelMissing[i] ? c.records->labels[i] : "";
}

// One row per record used, with its line number in the input so that it can be traced back when
// records were left out. The posterior columns follow the order of the rule's groups.
std::string csvOutput(const Classified& c) {
  std::string text = "line,group,assigned";
  for (const std::string& label : c.stored->groups) text += "," + csvField("posterior_" + label);
  text += "\n";
  for (std::size_t i = 0; i < c.records->recordCount(); ++i) {
    text +=
        std::to_string(c.records->lines[i]) + "," + csvField(labelOf(c, i)) + "," + csvField(c.label(c.assigned[i]));
    // Posteriors lie record by record: with 3 groups, record 1 (from 0) has elements 3 to 5.
    for (std::size_t h = 0; h < c.groups(); ++h) text += "," + shortest(c.posteriors[i * c.groups() + h]);
    text += "\n";
  }
  return text;
}

// Called only when the file has a group column, since otherwise the table was never sized to the
// rule's groups. Row h is the record's own group and column k the group assigned, so the hits are
// on the diagonal.
nlohmann::ordered_json testJson(const Classified& c) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (int h = 0; h < c.table.groups; ++h) {
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    for (int k = 0; k < c.table.groups; ++k) row.push_back(c.table.count(h, k));
    rows.push_back(row);
  }
  nlohmann::ordered_json test;
  test["table"] = rows;
  test["hits"] = c.table.hits();
  test["records"] = c.table.total();
  // With no record of a known group the percentage would be 0 / 0, so the key is left out; a
  // reader of the JSON must allow for that.
  if (c.table.total() > 0)
    test["percent"] = 100.0 * static_cast<double>(c.table.hits()) / static_cast<double>(c.table.total());
  nlohmann::ordered_json other = nlohmann::ordered_json::object();
  for (const LabelCount& l : c.otherGroups) other[l.label] = l.records;
  test["other_groups"] = other;
  test["without_group"] = c.withoutGroup;
  return test;
}

// Keys appear in the order they are set here, because ordered_json keeps insertion order. The
// "test" object is present only when the file has the group column.
std::string jsonOutput(const Classified& c) {
  const NewRecords& r = *c.records;
  nlohmann::ordered_json doc;
  doc["program"] = about::versionLine("predsel");
  doc["command"] = "classify";
  doc["model"] = {{"file", c.stored->source},
                  {"data_file", c.stored->dataFile},
                  {"records", c.stored->records},
                  {"sha256", c.stored->checksum}};
  nlohmann::ordered_json missing = nlohmann::ordered_json::object();
  for (const ColumnCount& m : r.missingByColumn) missing[m.name] = m.records;
  doc["data"] = {{"file", r.source},
                 {"delimiter", std::string(delimiterName(r.delimiter))},
                 {"records_read", r.recordsRead},
                 {"records_used", r.recordCount()},
                 {"left_out_missing", {{"records", r.leftOutMissing}, {"by_column", missing}}},
                 {"group_column", r.hasGroups ? nlohmann::ordered_json(c.stored->groupColumn) : nullptr},
                 {"variables", r.variables}};
  doc["groups"] = c.stored->groups;
  nlohmann::ordered_json records = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < r.recordCount(); ++i) {
    nlohmann::ordered_json record;
    record["line"] = r.lines[i];
    record["group"] =
        r.hasGroups && !r.labelMissing[i] ? nlohmann::ordered_json(r.labels[i]) : nlohmann::ordered_json(nullptr);
    record["assigned"] = c.label(c.assigned[i]);
    // Copies record i's slice of G posteriors, from i * G up to but not including (i + 1) * G.
    record["posteriors"] =
        std::vector<double>(c.posteriors.begin() + static_cast<std::ptrdiff_t>(i * c.groups()),
                            c.posteriors.begin() + static_cast<std::ptrdiff_t>((i + 1) * c.groups()));
    records.push_back(record);
  }
  doc["records"] = records;
  if (r.hasGroups) doc["test"] = testJson(c);
  // Bytes that are not valid UTF-8, as raw labels or file names may hold, come out as the
  // replacement character; with the default handler dump would throw and the run would end without
  // output.
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Group labels, sizes and priors are parallel lists, matched by index.
std::string ruleLine(const StoredRule& s) {
  std::string line = "Rule: " + s.source + ", fitted to " + s.dataFile + " (" + counted(s.records, "record") +
                     "); groups (" + s.groupColumn + "): ";
  for (std::size_t h = 0; h < s.groups.size(); ++h)
    line += (h ? ", " : "") + s.groups[h] + " " + std::to_string(s.rule.groupSizes[h]);
  line += "; priors ";
  for (std::size_t h = 0; h < s.groups.size(); ++h) line += (h ? ", " : "") + reportNumber(s.rule.priors[h]);
  return line + "\n";
}

std::string textReport(const Classified& c) {
  const NewRecords& r = *c.records;
  const StoredRule& s = *c.stored;
  std::string text =
      about::versionLine("predsel") + ": records classified by a linear discriminant rule\n\n" + ruleLine(s);
  text += "Predictors (" + std::to_string(s.variables.size()) + "): ";
  for (std::size_t j = 0; j < s.variables.size(); ++j) text += (j ? ", " : "") + s.variables[j];
  text += "\nData: " + r.source + " (" + std::string(delimiterName(r.delimiter)) + "-separated), " +
          counted(r.recordsRead, "record") + " read, " + std::to_string(r.recordCount()) + " used\n";
  if (r.leftOutMissing > 0) {
    text += "Left out: " + counted(r.leftOutMissing, "record") + " with a missing value (";
    for (std::size_t k = 0; k < r.missingByColumn.size(); ++k)
      text += (k ? ", " : "") + r.missingByColumn[k].name + " " + std::to_string(r.missingByColumn[k].records);
    text += ")\n";
  }
  // Counts every classified record, including those of unknown or missing group, so these numbers
  // may add up to more than the classification table's total.
  std::vector<std::size_t> assignedTo(c.groups(), 0);
  for (int a : c.assigned) ++assignedTo[static_cast<std::size_t>(a)];
  text += "Assigned: ";
  for (std::size_t h = 0; h < c.groups(); ++h)
    text += (h ? ", " : "") + s.groups[h] + " " + std::to_string(assignedTo[h]);
  text += "\n";
  // The report ends here without a group column: the table and hit rate below need the records'
  // own groups.
  if (!r.hasGroups)
    return text + "\n" + r.source + " has no column " + predsel::quoted(s.groupColumn) +
           ", the rule's group column: no classification table\n";
  text += "\nClassification table (rows: the records' groups; columns: the groups assigned)\n" +
          confusionTable(c.table, s.groups);
  text += "\nHit rate: " + hitRateText(c.table.hits(), c.table.total()) + "\n";
  // Summed first because the line gives the total before the count of each label.
  std::size_t others = 0;
  for (const LabelCount& l : c.otherGroups) others += l.records;
  if (others > 0) {
    text += "Not in the table: " + counted(others, "record") + " of groups the rule does not know (";
    for (std::size_t k = 0; k < c.otherGroups.size(); ++k)
      text += (k ? ", " : "") + c.otherGroups[k].label + " " + std::to_string(c.otherGroups[k].records);
    text += "), classified all the same\n";
  }
  if (c.withoutGroup > 0)
    text += "Not in the table: " + counted(c.withoutGroup, "record") + " without a group, classified all the same\n";
  return text;
}

}  // namespace

// The steps go from cheap to costly: usage and output paths are settled before any input is read,
// and the rule comes before the data because it says which columns to read.
int runClassify(const ClassifyRequest& request) {
  // Standard input can be read through only once.
  if (request.model == "-" && request.data.file == "-")
    throw CommandError::usage("the rule and the data cannot both be read from standard input");
  std::vector<std::string> paths = {request.output};
  if (!request.report.empty()) paths.push_back(request.report);
  // The inputs are passed too, so that an output path can be checked against the files the run
  // reads.
  checkOutputPaths(paths, request.force, {request.model, request.data.file});
  const StoredRule stored = readRuleModel(request.model);
  const NewRecords records =
      readNewRecords(request.data, stored.variables, stored.groupColumn, stored.source, validUtf8);
  // Stops before classifying, so no output file is written for a run without usable records.
  if (records.recordCount() == 0)
    throw CommandError::failed(records.source + ": every record has a missing value of a predictor of the rule");
  const Classified c = classify(stored, records);
  // Any format other than "json" gives CSV.
  std::vector<OutputTarget> targets = {{request.output, request.format == "json" ? jsonOutput(c) : csvOutput(c)}};
  if (!request.report.empty()) targets.push_back({request.report, textReport(c)});
  writeOutputs(targets, request.force);
  return 0;
}

}  // namespace predsel
