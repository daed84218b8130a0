// Splits delimited text into records of fields with libcsv, and says on
// which physical line each record starts.
//
// Quoting follows RFC 4180: a field in double quotes may hold the delimiter,
// line breaks and doubled quotes; a quote anywhere else is an error.
// Unquoted fields lose the blanks (spaces, tabs, carriage returns) around
// them; quoted fields keep their text exactly as it stands inside the quotes.
// Records end with LF or CR LF; empty lines (nothing but blanks) are no
// records.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "predsel/input/delimiter.h"

namespace predsel {

// The fields of one record, their characters kept one after another.
class RecordFields {
 public:
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(characters_).substr(begin, ends_[k] - begin);
  }
  const std::string& characters() const { return characters_; }
  const std::vector<std::size_t>& ends() const { return ends_; }  // where each field ends in characters()

  void add(const char* text, std::size_t length) {
    characters_.append(text, length);
    ends_.push_back(characters_.size());
  }
  void clear() {
    characters_.clear();
    ends_.clear();
  }

 private:
  std::string characters_;
  std::vector<std::size_t> ends_;
};

// Receives one record: the line it starts on (the first line of `text` is 1)
// and its fields.  Returns false to stop the parse.
using RecordSink = std::function<bool(std::size_t line, const RecordFields& fields)>;

// Parses `text` record by record into `sink`.  A misplaced or unclosed quote
// is a CommandError (failed) naming `source` and the line.
void parseRecords(std::string_view text, Delimiter delimiter, std::string_view source, const RecordSink& sink);

}  // namespace predsel
