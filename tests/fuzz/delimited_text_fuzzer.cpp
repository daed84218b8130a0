// Reads arbitrary bytes as delimited text and builds from the table what the
// program would: a grouped data set (default predictors, and every column
// but the group asked for by name) and a square matrix.  Only CommandErrors
// may come out, and every kept value must be finite.
//
// The first byte chooses the delimiter (detected, comma, semicolon, tab,
// blanks) and, in its high bits, the group column; the rest is the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/command_error.h"
#include "predsel/input/delimited_text.h"
#include "predsel/input/grouped_data.h"
#include "predsel/input/matrix_file.h"

namespace {

using namespace predsel;

void checkGrouped(const GroupedData& data) {
  if (data.values.size() != data.recordCount() * data.variableCount()) std::abort();
  for (const double value : data.values)
    if (!std::isfinite(value)) std::abort();
  std::size_t kept = 0;
  for (const std::size_t size : data.groupSizes) kept += size;
  if (kept != data.recordCount() || kept + data.leftOutMissing + data.leftOutOtherGroup() != data.recordsRead)
    std::abort();
}

template <class Call>
void allowingCommandErrors(Call&& call) {
  try {
    call();
  } catch (const CommandError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::optional<Delimiter> choices[] = {std::nullopt, Delimiter::comma, Delimiter::semicolon, Delimiter::tab,
                                              Delimiter::blanks};
  const std::optional<Delimiter> delimiter = choices[(data[0] & 7) % 5];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  allowingCommandErrors([&] {
    const DelimitedTable table = parseDelimitedText(text, "f.csv", delimiter);
    const std::size_t group = static_cast<std::size_t>(data[0] >> 3) % table.columnCount();
    allowingCommandErrors([&] { checkGrouped(groupData(table, {.groupColumn = table.header[group]})); });
    std::vector<std::string> others;
    for (std::size_t c = 0; c < table.columnCount(); ++c)
      if (c != group) others.push_back(table.header[c]);
    allowingCommandErrors(
        [&] { checkGrouped(groupData(table, {.groupColumn = table.header[group], .predictors = others})); });
    allowingCommandErrors([&] { matrixFromTable(table); });
  });
  return 0;
}
