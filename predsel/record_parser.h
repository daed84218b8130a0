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

#include "predsel/delimiter.h"

namespace predsel {

// Receives one record: the line it starts on (the first line of `text` is 1)
// and its fields, which it may move from.  Returns false to stop the parse.
using RecordSink = std::function<bool(std::size_t line, std::vector<std::string>& fields)>;

// Parses `text` record by record into `sink`.  A misplaced or unclosed quote
// is an InputError (data) naming `source` and the line.
void parseRecords(std::string_view text, Delimiter delimiter, std::string_view source, const RecordSink& sink);

}  // namespace predsel
