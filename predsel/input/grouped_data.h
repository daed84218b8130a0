// The data set the searches take, made from a table: the group of each
// record and its values of the chosen predictors, with the records left out
// counted by reason.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/input/column_selection.h"
#include "predsel/input/delimited_text.h"

namespace predsel {

struct DataRequest {
  std::string groupColumn{};  // required
  // The groups to keep, in this order (group 0 first); records of the other
  // groups are left out and counted.  Empty: every label, in order of first
  // appearance.
  std::vector<std::string> groups{};
  // Column names and ranges `first:last`; empty: every numeric column.
  std::vector<std::string> predictors{};
  // Texts that mark a missing value besides "", NA, NaN and ".".
  std::vector<std::string> missingTokens{};
  // Column names and ranges left out of the predictors.
  std::vector<std::string> excluded{};
  // How numbers are written; nothing: detected (detectDecimalMark).
  std::optional<DecimalMark> decimalMark{};
};

// How the labels of a group column name their groups: as they are written,
// or, when every label is a number, by the number's value, so that 1 and
// 1.0 are one group as they are one number.
enum class LabelKind { text, number };

// The key under which a label finds its group: the text itself, or for a
// number the shortest text that reads back as its value (0 for -0).
// Labels of one key are one group.
std::string labelKey(std::string_view label, LabelKind kind, DecimalMark mark);

// A label written another way than the group it belongs to is named.
struct LabelSpelling {
  std::string text;
  std::string group;
};

struct ColumnCount {
  std::string name;
  std::size_t records = 0;
};

struct LabelCount {
  std::string label;
  std::size_t records = 0;
};

struct GroupedData {
  std::string source;                    // as messages name the input
  std::string groupColumn;               // its name
  std::vector<std::string> variables;    // the predictors, p of them, in file order
  std::vector<std::string> groupLabels;  // the groups kept, g of them, in order
  // The kept records, N of them, in file order:
  std::vector<double> values;           // row by row, N x p: record i, variable j at i * p + j
  std::vector<int> group;               // record i's index into groupLabels
  std::vector<std::size_t> lines;       // the line record i starts on
  std::vector<std::size_t> groupSizes;  // records kept in each group

  std::size_t recordsRead = 0;  // every record after the header
  // Records left out for a missing value in the group column or a predictor,
  // and by the column (in file order) of each one's first missing value;
  // only columns that account for some.
  std::size_t leftOutMissing = 0;
  std::vector<ColumnCount> missingByColumn;
  // Records of groups not kept, by label in order of first appearance.
  std::vector<LabelCount> leftOutOtherGroups;
  std::vector<UnusedColumn> unusedColumns;  // in file order
  bool predictorsByDefault = false;         // no predictors were named: every numeric column
  DecimalMark decimalMark = DecimalMark::point;
  LabelKind labelKind = LabelKind::text;
  // Labels of the group column written otherwise than their group (`1.0`
  // in group `1`), in order of first appearance.
  std::vector<LabelSpelling> otherSpellings;

  std::size_t recordCount() const { return group.size(); }
  std::size_t variableCount() const { return variables.size(); }
  std::size_t groupCount() const { return groupLabels.size(); }
  const double* record(std::size_t i) const { return values.data() + i * variableCount(); }  // its p values
  // True when some record's value of variable v (from 0) differs from the
  // first record's.
  bool varies(std::size_t v) const {
    for (std::size_t i = 1; i < recordCount(); ++i)
      if (record(i)[v] != record(0)[v]) return true;
    return false;
  }
  double value(std::size_t i, std::size_t variable) const { return record(i)[variable]; }
  std::size_t leftOutOtherGroup() const;
};

// Builds the data set.  The groups are the labels of the group column, each
// named as it is first written; a column whose labels are all numbers is
// grouped by value (LabelKind::number).  A record with a missing value in the group column or
// a chosen predictor is left out (listwise), and so is a record of a group
// not kept; what other columns hold does not matter.  Bad header names, a
// value of a chosen predictor that is no number (in any record), no records,
// and a group kept with no complete record are CommandErrors (failed); an
// unknown column or group and a bad list of predictors or groups are
// CommandErrors (usage).
GroupedData groupData(const DelimitedTable& table, const DataRequest& request);

// Each group of one record leaves nothing to vary within groups: with as
// many groups as records (an identifier given as the group column), no
// search has a degree of freedom for error.  A CommandError (failed) then.
void checkErrorDegreesOfFreedom(const GroupedData& data);

}  // namespace predsel
