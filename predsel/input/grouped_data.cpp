#include "predsel/input/grouped_data.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "predsel/command_error.h"
#include "predsel/input/column_names.h"
#include "predsel/input/data_notices.h"
#include "predsel/input/decimal_detection.h"
#include "predsel/input/values.h"

namespace predsel {
namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Whether every label of the group column, missing values apart, is a
// number.
LabelKind kindOfLabels(const DelimitedTable& table, std::size_t group, const MissingValues& missing, DecimalMark mark) {
  for (std::size_t r = 0; r < table.recordCount(); ++r) {
    const std::string_view label = table.field(r, group);
    double value;
    if (!missing.isMissing(label) && readNumber(trimBlanks(label), value, mark) != NumberReading::number)
      return LabelKind::text;
  }
  return LabelKind::number;
}

// The groups of the column, missing values apart, in order of first
// appearance: each key with its label as first written.
struct ColumnLabels {
  std::vector<std::string> keys;
  std::vector<std::string> labels;
};

ColumnLabels labelsInFileOrder(const DelimitedTable& table, std::size_t group, const MissingValues& missing,
                               GroupedData& data) {
  ColumnLabels found;
  std::unordered_map<std::string, std::size_t> seen;  // key: its index
  std::unordered_set<std::string_view> spellings;
  for (std::size_t r = 0; r < table.recordCount(); ++r) {
    const std::string_view label = table.field(r, group);
    if (missing.isMissing(label) || !spellings.insert(label).second) continue;
    std::string key = labelKey(label, data.labelKind, data.decimalMark);
    const auto [at, isNew] = seen.emplace(key, found.keys.size());
    if (isNew) {
      found.keys.push_back(std::move(key));
      found.labels.emplace_back(label);
    } else {
      data.otherSpellings.push_back({std::string(label), found.labels[at->second]});
    }
  }
  return found;
}

// The groups asked for, each of which must occur, or all of them; as keys.
// Keys are matched by hash, so that as many groups as records cost no more
// than a pass over them.
std::vector<std::string> keptGroups(const DelimitedTable& table, std::size_t group,
                                    const std::vector<std::string>& asked, const ColumnLabels& labels,
                                    const GroupedData& data) {
  if (asked.empty()) return labels.keys;
  const std::unordered_set<std::string_view> occurring(labels.keys.begin(), labels.keys.end());
  std::vector<std::string> kept;
  std::unordered_set<std::string> named;
  for (const std::string& label : asked) {
    std::string key = labelKey(label, data.labelKind, data.decimalMark);
    if (!named.insert(key).second) throw CommandError::usage("group " + quoted(label) + " is asked for twice");
    if (occurring.count(key) == 0)
      throw CommandError::usage("group " + quoted(label) + " does not occur in column " + quoted(table.header[group]) +
                                " of " + table.source + "; its groups are " + shortListing(labels.labels));
    kept.push_back(std::move(key));
  }
  return kept;
}

// Where each key goes: its index among the groups kept, or the index of its
// count among the groups left out (as -1 - index).  The groups kept take
// the labels of the file.
std::unordered_map<std::string, int> placeLabels(const ColumnLabels& labels, const std::vector<std::string>& kept,
                                                 GroupedData& data) {
  data.groupLabels.assign(kept.size(), "");
  std::unordered_map<std::string, int> place;
  place.reserve(labels.keys.size());
  for (std::size_t g = 0; g < kept.size(); ++g) place.emplace(kept[g], static_cast<int>(g));
  for (std::size_t k = 0; k < labels.keys.size(); ++k) {
    const auto at = place.find(labels.keys[k]);
    if (at != place.end() && at->second >= 0) {
      data.groupLabels[static_cast<std::size_t>(at->second)] = labels.labels[k];
    } else {
      place.emplace(labels.keys[k], -1 - static_cast<int>(data.leftOutOtherGroups.size()));
      data.leftOutOtherGroups.push_back({labels.labels[k], 0});
    }
  }
  return place;
}

// Reads record r's predictor values into `row`; returns the header index of
// its first predictor with a missing value, or `none`.
std::size_t readPredictors(const DelimitedTable& table, std::size_t r, const std::vector<std::size_t>& predictors,
                           const MissingValues& missing, DecimalMark mark, std::vector<double>& row) {
  std::size_t firstMissing = none;
  for (std::size_t k = 0; k < predictors.size(); ++k) {
    const std::size_t c = predictors[k];
    const std::string_view field = table.field(r, c);
    if (missing.isMissing(field)) {
      if (firstMissing == none) firstMissing = c;
      continue;
    }
    const std::string_view text = trimBlanks(field);
    const NumberReading reading = readNumber(text, row[k], mark);
    if (reading != NumberReading::number)
      throw CommandError::failed(badValueMessage(table.source, table.recordLines[r], table.header[c], text, reading));
  }
  return firstMissing;
}

// Goes through the records in file order: each is kept, or left out and
// counted as missing a value (by the column of its first missing one) or as
// belonging to a group not kept.  Every chosen predictor's values are read,
// so that a bad value is an error wherever it stands.
void sortRecords(const DelimitedTable& table, const ColumnChoice& choice, const MissingValues& missing,
                 const std::unordered_map<std::string, int>& place, GroupedData& data) {
  std::vector<double> row(choice.predictors.size());
  std::vector<std::size_t> missingIn(table.columnCount(), 0);
  for (std::size_t r = 0; r < table.recordCount(); ++r) {
    const std::size_t firstMissing = readPredictors(table, r, choice.predictors, missing, data.decimalMark, row);
    const std::string_view label = table.field(r, choice.group);
    if (missing.isMissing(label)) {
      ++missingIn[std::min(firstMissing, choice.group)];
      continue;
    }
    const int at = place.at(labelKey(label, data.labelKind, data.decimalMark));
    if (at < 0) {
      ++data.leftOutOtherGroups[static_cast<std::size_t>(-1 - at)].records;
    } else if (firstMissing != none) {
      ++missingIn[firstMissing];
    } else {
      data.values.insert(data.values.end(), row.begin(), row.end());
      data.group.push_back(at);
      data.lines.push_back(table.recordLines[r]);
      ++data.groupSizes[static_cast<std::size_t>(at)];
    }
  }
  data.recordsRead = table.recordCount();
  for (std::size_t c = 0; c < table.columnCount(); ++c)
    if (missingIn[c] > 0) {
      data.missingByColumn.push_back({table.header[c], missingIn[c]});
      data.leftOutMissing += missingIn[c];
    }
}

// No column is left to be a predictor: every other column is named with
// the reason it is not one, and the first that an option would read as
// numbers says which.
CommandError noPredictors(const DelimitedTable& table, const ColumnChoice& choice, DecimalMark mark, bool excluding) {
  std::vector<std::string> reasons;
  std::string hint;
  for (const UnusedColumn& column : choice.unused) {
    reasons.push_back(column.name + " " + column.reason);
    const std::optional<std::string> read = column.text ? readingHint(*column.text, mark) : std::nullopt;
    if (read && hint.empty()) hint = " (to read " + quoted(column.name) + ", " + *read + ")";
  }
  const std::string message =
      table.source + ": no column is left to be a predictor" +
      (reasons.empty() ? std::string(" (the group column is the only one)") : ": " + shortListing(reasons)) + hint;
  return excluding ? CommandError::usage(message) : CommandError::failed(message);
}

void checkEveryGroupHasRecords(const GroupedData& data) {
  for (std::size_t k = 0; k < data.groupCount(); ++k)
    if (data.groupSizes[k] == 0)
      throw CommandError::failed(data.source + ": every record of group " + quoted(data.groupLabels[k]) +
                                 " has a missing value");
}

}  // namespace

std::string_view labelKey(std::string_view label) { return label; }

void checkErrorDegreesOfFreedom(const GroupedData& data) {
  if (data.recordCount() > data.groupCount()) return;
  throw CommandError::failed(
      data.source + ": column " + quoted(data.groupColumn) + " makes a group of every record (" +
      counted(data.groupCount(), "group") + " of " + counted(data.recordCount(), "record") +
      "), which leaves no degrees of freedom within the groups; is it the column of the groups?");
}

std::size_t GroupedData::leftOutOtherGroup() const {
  return std::accumulate(leftOutOtherGroups.begin(), leftOutOtherGroups.end(), std::size_t{0},
                         [](std::size_t sum, const LabelCount& count) { return sum + count.records; });
}

std::string labelKey(std::string_view label, LabelKind kind, DecimalMark mark) {
  if (kind == LabelKind::text) return std::string(label);
  double value = 0;
  if (readNumber(trimBlanks(label), value, mark) != NumberReading::number) return std::string(label);
  if (value == 0) value = 0;  // -0 is 0
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

GroupedData groupData(const DelimitedTable& table, const DataRequest& request) {
  checkColumnNames(table, rowNameColumns(table));
  const MissingValues missing(request.missingTokens);
  GroupedData data;
  data.decimalMark = request.decimalMark ? *request.decimalMark : detectDecimalMark(table, missing);
  const ColumnChoice choice =
      chooseColumns(table, {request.groupColumn, request.predictors, request.excluded}, missing, data.decimalMark);
  data.source = table.source;
  data.groupColumn = table.header[choice.group];
  for (const std::size_t c : choice.predictors) data.variables.push_back(table.header[c]);
  data.unusedColumns = choice.unused;
  data.predictorsByDefault = request.predictors.empty();
  if (table.recordCount() == 0) throw CommandError::failed(table.source + ": no records after the header");
  if (choice.predictors.empty()) throw noPredictors(table, choice, data.decimalMark, !request.excluded.empty());
  data.labelKind = kindOfLabels(table, choice.group, missing, data.decimalMark);
  const ColumnLabels labels = labelsInFileOrder(table, choice.group, missing, data);
  if (labels.keys.empty())
    throw CommandError::failed(table.source + ": column " + quoted(data.groupColumn) +
                               " holds no group labels (every value is missing)");
  const std::vector<std::string> kept = keptGroups(table, choice.group, request.groups, labels, data);
  data.groupSizes.assign(kept.size(), 0);
  sortRecords(table, choice, missing, placeLabels(labels, kept, data), data);
  checkEveryGroupHasRecords(data);
  return data;
}

}  // namespace predsel
