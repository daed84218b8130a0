#include "predsel/input/grouped_data.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "predsel/command_error.h"
#include "predsel/input/column_names.h"
#include "predsel/input/values.h"

namespace predsel {
namespace {

constexpr std::size_t none = static_cast<std::size_t>(-1);

// Labels are matched by hash on this key: as many groups as records cost
// no more than a pass over them.
using LabelPlaces = std::unordered_map<std::string_view, int>;

// Every label of the group column, missing values apart, in order of first
// appearance.
std::vector<std::string> labelsInFileOrder(const DelimitedTable& table, std::size_t group,
                                           const MissingValues& missing) {
  std::vector<std::string> labels;
  std::unordered_set<std::string_view> seen;
  for (std::size_t r = 0; r < table.recordCount(); ++r) {
    const std::string_view label = table.field(r, group);
    if (!missing.isMissing(label) && seen.insert(labelKey(label)).second) labels.emplace_back(label);
  }
  return labels;
}

// The groups asked for, each of which must occur, or all of them.
std::vector<std::string> keptGroups(const DelimitedTable& table, std::size_t group,
                                    const std::vector<std::string>& asked, const std::vector<std::string>& labels) {
  if (asked.empty()) return labels;
  std::unordered_set<std::string_view> occurring, named;
  for (const std::string& label : labels) occurring.insert(labelKey(label));
  for (const std::string& label : asked) {
    if (!named.insert(labelKey(label)).second)
      throw CommandError::usage("group " + quoted(label) + " is asked for twice");
    if (occurring.count(labelKey(label)) == 0)
      throw CommandError::usage("group " + quoted(label) + " does not occur in column " + quoted(table.header[group]) +
                                " of " + table.source + "; its groups are " + shortListing(labels));
  }
  return asked;
}

// Where each label goes: its index among the groups kept, or the index of
// its count among the groups left out (as -1 - index).  The keys are views
// of `labels` and of the groups kept.
LabelPlaces placeLabels(const std::vector<std::string>& labels, GroupedData& data) {
  LabelPlaces place;
  place.reserve(labels.size());
  for (std::size_t g = 0; g < data.groupLabels.size(); ++g)
    place.emplace(labelKey(data.groupLabels[g]), static_cast<int>(g));
  for (const std::string& label : labels) {
    if (place.count(labelKey(label)) != 0) continue;
    place.emplace(labelKey(label), -1 - static_cast<int>(data.leftOutOtherGroups.size()));
    data.leftOutOtherGroups.push_back({label, 0});
  }
  return place;
}

// Reads record r's predictor values into `row`; returns the header index of
// its first predictor with a missing value, or `none`.
std::size_t readPredictors(const DelimitedTable& table, std::size_t r, const std::vector<std::size_t>& predictors,
                           const MissingValues& missing, std::vector<double>& row) {
  std::size_t firstMissing = none;
  for (std::size_t k = 0; k < predictors.size(); ++k) {
    const std::size_t c = predictors[k];
    const std::string_view field = table.field(r, c);
    if (missing.isMissing(field)) {
      if (firstMissing == none) firstMissing = c;
      continue;
    }
    const std::string_view text = trimBlanks(field);
    const NumberReading reading = readNumber(text, row[k]);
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
                 const LabelPlaces& place, GroupedData& data) {
  std::vector<double> row(choice.predictors.size());
  std::vector<std::size_t> missingIn(table.columnCount(), 0);
  for (std::size_t r = 0; r < table.recordCount(); ++r) {
    const std::size_t firstMissing = readPredictors(table, r, choice.predictors, missing, row);
    const std::string_view label = table.field(r, choice.group);
    if (missing.isMissing(label)) {
      ++missingIn[std::min(firstMissing, choice.group)];
      continue;
    }
    const int at = place.at(labelKey(label));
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

GroupedData groupData(const DelimitedTable& table, const DataRequest& request) {
  checkColumnNames(table);
  const MissingValues missing(request.missingTokens);
  const ColumnChoice choice = chooseColumns(table, request.groupColumn, request.predictors, missing);
  GroupedData data;
  data.source = table.source;
  data.groupColumn = table.header[choice.group];
  for (const std::size_t c : choice.predictors) data.variables.push_back(table.header[c]);
  data.unusedColumns = choice.unused;
  if (table.recordCount() == 0) throw CommandError::failed(table.source + ": no records after the header");
  const std::vector<std::string> labels = labelsInFileOrder(table, choice.group, missing);
  if (labels.empty())
    throw CommandError::failed(table.source + ": column " + quoted(data.groupColumn) +
                               " holds no group labels (every value is missing)");
  data.groupLabels = keptGroups(table, choice.group, request.groups, labels);
  data.groupSizes.assign(data.groupLabels.size(), 0);
  sortRecords(table, choice, missing, placeLabels(labels, data), data);
  checkEveryGroupHasRecords(data);
  return data;
}

}  // namespace predsel
