/*
 * Checks the names in a table's header and looks columns up by exact name, with 0-based indices
 * inside and positions counted from 1 in messages. An empty name never matches a lookup, which
 * keeps an unnamed first column of record names out of reach. A failed columnIndex ends in
 * noSuchColumn, whose message joins the short listing with a hint at a name that differs in case
 * only.
 */
#include "predsel/input/column_names.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "predsel/command_error.h"

namespace predsel {
namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter because std::tolower is undefined for negative char values.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// "; did you mean 'Area'?" when a column differs from `name` in case only.
std::string nearMiss(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& candidate : names)
    if (sameIgnoringCase(candidate, name)) return "; did you mean " + quoted(candidate) + "?";
  return "";
}

}  // namespace

void checkColumnNames(const DelimitedTable& table, std::size_t first) {
  const std::string place = placeOf(table.source, table.headerLine);
  // The keys are views into table.header, which outlives this map.
  std::unordered_map<std::string_view, std::size_t> seen;
  for (std::size_t c = first; c < table.columnCount(); ++c) {
    const std::string& name = table.header[c];
    if (name.empty()) throw CommandError::failed(place + ": column " + std::to_string(c + 1) + " has no name");
    if (!seen.emplace(name, c).second) throw CommandError::failed(place + ": two columns are named " + quoted(name));
  }
}

std::size_t rowNameColumns(const DelimitedTable& table) {
  // A lone unnamed column is not taken for record names, as no data column would follow it.
  return table.columnCount() > 1 && table.header[0].empty() ? 1 : 0;
}

std::optional<std::size_t> findColumn(const DelimitedTable& table, std::string_view name) {
  if (name.empty()) return std::nullopt;  // never the records' names
  const auto found = std::find(table.header.begin(), table.header.end(), name);
  if (found == table.header.end()) return std::nullopt;
  return static_cast<std::size_t>(found - table.header.begin());
}

void noSuchColumn(const DelimitedTable& table, std::string_view name) {
  const std::size_t count = table.columnCount();
  throw CommandError::usage(table.source + " has no column " + quoted(name) + "; its " +
                            (count == 1 ? std::string("column is ") : std::to_string(count) + " columns are ") +
                            shortListing(table.header) + nearMiss(table.header, name));
}

std::size_t columnIndex(const DelimitedTable& table, std::string_view name) {
  if (const auto found = findColumn(table, name)) return *found;
  // Needs no return after it, since noSuchColumn always throws.
  noSuchColumn(table, name);
}

std::string shortListing(const std::vector<std::string>& names) {
  constexpr std::size_t head = 4, tail = 2;
  std::string listing;
  auto add = [&](const std::string& item) { listing += (listing.empty() ? "" : ", ") + shown(item); };
  // Seven names are still listed whole, because the dots would replace just one of them. Eight
  // names show the first four and the last two, hiding two.
  if (names.size() <= head + tail + 1) {
    for (const std::string& name : names) add(name);
    return listing;
  }
  for (std::size_t k = 0; k < head; ++k) add(names[k]);
  add("...");
  for (std::size_t k = names.size() - tail; k < names.size(); ++k) add(names[k]);
  return listing;
}

}  // namespace predsel
