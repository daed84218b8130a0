// A delimited text file with a header row: its column names and its records
// of fields, each record knowing the physical line it starts on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/input/delimiter.h"

namespace predsel {

struct DelimitedTable {
  std::string source;                      // as messages name it: the path as given, "<stdin>" for "-"
  Delimiter delimiter = Delimiter::comma;  // given or detected
  std::size_t headerLine = 0;              // 1 unless empty lines come first
  std::vector<std::string> header;         // as written: names are checked by their users
  std::vector<std::size_t> recordLines;    // the line each record starts on
  // Every field of every record, one after another, and where each ends in
  // it: record r's field c is the (r * columnCount() + c)-th.
  std::string characters;
  std::vector<std::size_t> fieldEnds;

  std::size_t columnCount() const { return header.size(); }
  std::size_t recordCount() const { return recordLines.size(); }
  std::string_view field(std::size_t record, std::size_t column) const {
    const std::size_t k = record * header.size() + column;
    const std::size_t begin = k == 0 ? 0 : fieldEnds[k - 1];
    return std::string_view(characters).substr(begin, fieldEnds[k] - begin);
  }
};

// Reads the file at `path`, standard input for "-", with the delimiter given
// or, without one, the one detected.  A UTF-8 byte-order mark before the
// header is dropped.  An empty file, a quoting error and a record whose
// number of fields differs from the header's are CommandErrors (failed).
DelimitedTable readDelimitedFile(const std::string& path, std::optional<Delimiter> delimiter = std::nullopt);

// The same for text in memory; `source` names it in messages.
DelimitedTable parseDelimitedText(std::string_view text, std::string source,
                                  std::optional<Delimiter> delimiter = std::nullopt);

}  // namespace predsel
