/*
 * Turns the command line's data options into grouped data and describes the result in the lines
 * that open a report. loadData reads the file, copies the options into a DataRequest, groups the
 * table and checks the error degrees of freedom before handing anything back. dataSummary only
 * formats what the loaded data recorded, and leaves out the lines for which there is nothing to
 * tell.
 */
#include "predsel/input/data_loading.h"

#include <algorithm>

#include "predsel/command_error.h"
#include "predsel/input/delimited_text.h"

namespace predsel {

LoadedData loadData(const DataOptions& options) {
  const DelimitedTable table = readDelimitedFile(options.file, delimiterAsked(options.delimiter));
  DataRequest request;
  request.groupColumn = options.groupColumn;
  request.groups = options.groups;
  request.predictors = options.variables;
  request.missingTokens = options.missing;
  request.excluded = options.excluded;
  // Without the option, the request keeps its own default decimal mark.
  if (!options.decimal.empty()) request.decimalMark = decimalMarkFromName(options.decimal);
  LoadedData loaded;
  loaded.data = groupData(table, request);
  // Has to follow the grouping, because it examines the grouped data.
  checkErrorDegreesOfFreedom(loaded.data);
  // Taken from the table as it was read, not from the option, so the summary names the table's own
  // delimiter.
  loaded.delimiter = table.delimiter;
  return loaded;
}

std::string dataSummary(const LoadedData& loaded) {
  const GroupedData& d = loaded.data;
  const std::string comma = d.decimalMark == DecimalMark::comma ? ", decimal comma" : "";
  std::string text = "Data: " + printable(d.source) + " (" + std::string(delimiterName(loaded.delimiter)) +
                     "-separated" + comma + "), " + counted(d.recordsRead, "record") + " read, " +
                     std::to_string(d.recordCount()) + " used\n";
  if (d.leftOutMissing > 0) {
    text += "Left out: " + counted(d.leftOutMissing, "record") + " with a missing value (";
    for (std::size_t k = 0; k < d.missingByColumn.size(); ++k)
      text +=
          (k ? ", " : "") + printable(d.missingByColumn[k].name) + " " + std::to_string(d.missingByColumn[k].records);
    text += ")\n";
  }
  if (!d.leftOutOtherGroups.empty()) {
    text += "Left out: " + counted(d.leftOutOtherGroup(), "record") + " of other groups (";
    for (std::size_t k = 0; k < d.leftOutOtherGroups.size(); ++k)
      text += (k ? ", " : "") + printable(d.leftOutOtherGroups[k].label) + " " +
              std::to_string(d.leftOutOtherGroups[k].records);
    text += ")\n";
  }
  text += "Groups (" + printable(d.groupColumn) + "): ";
  for (std::size_t g = 0; g < d.groupCount(); ++g)
    text += (g ? ", " : "") + printable(d.groupLabels[g]) + " " + std::to_string(d.groupSizes[g]);
  text += "\n";
  // namedVariables is given variable numbers counted from 1, hence the list 1 to p.
  std::vector<int> all;
  for (std::size_t v = 1; v <= d.variableCount(); ++v) all.push_back(static_cast<int>(v));
  text += "Predictors (" + std::to_string(d.variableCount()) + "): " + namedVariables(d.variables, all) + "\n";
  // Columns left out for the same reason on one line.
  std::vector<bool> said(d.unusedColumns.size(), false);
  // Each reason gets its line where it first occurs, and later columns with the same reason join
  // it: reasons A, B, A give a line with columns 1 and 3, then one with column 2. Reasons must
  // match as whole strings, so text columns share a line only if their first text and its line
  // number agree.
  for (std::size_t k = 0; k < d.unusedColumns.size(); ++k) {
    if (said[k]) continue;
    std::string names;
    for (std::size_t j = k; j < d.unusedColumns.size(); ++j)
      if (!said[j] && d.unusedColumns[j].reason == d.unusedColumns[k].reason) {
        names += (names.empty() ? "" : ", ") + printable(d.unusedColumns[j].name);
        // Marks the column so that the outer loop does not open a second line for it.
        said[j] = true;
      }
    text += "Not used (" + printable(d.unusedColumns[k].reason) + "): " + names + "\n";
  }
  return text;
}

}  // namespace predsel
