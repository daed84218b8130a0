#include "predsel/input/record_parser.h"

#include <csv.h>

#include <new>

#include "predsel/command_error.h"
#include "predsel/input/values.h"

namespace predsel {
namespace {

// Blanks around an unquoted field are dropped; a carriage return counts as
// one, so that CR LF line ends need no pass of their own and lines are
// counted by their LF alone.
int isSpace(unsigned char c) { return isBlank(static_cast<char>(c)); }
int isRecordEnd(unsigned char c) { return c == '\n'; }

// What libcsv's callbacks collect: they must not throw, so they only store.
struct Collected {
  bool dropEmptyUnquoted = false;  // blanks: a run of separators yields no empty fields
  RecordFields fields;
  bool recordEnded = false;
};

void takeField(void* text, std::size_t length, void* data) {
  auto& collected = *static_cast<Collected*>(data);
  if (text == nullptr) {  // an empty field that was not quoted
    if (!collected.dropEmptyUnquoted) collected.fields.add("", 0);
    return;
  }
  collected.fields.add(static_cast<const char*>(text), length);
}

void endRecord(int, void* data) { static_cast<Collected*>(data)->recordEnded = true; }

class CsvParser {
 public:
  explicit CsvParser(Delimiter delimiter) {
    if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_EMPTY_IS_NULL) != 0) throw std::bad_alloc();
    csv_set_delim(&parser_, static_cast<unsigned char>(delimiterCharacter(delimiter)));
    csv_set_space_func(&parser_, isSpace);
    csv_set_term_func(&parser_, isRecordEnd);
  }
  ~CsvParser() { csv_free(&parser_); }
  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;

  // False when the text breaks the quoting rules.
  bool feed(std::string_view text, Collected& collected) {
    if (csv_parse(&parser_, text.data(), text.size(), takeField, endRecord, &collected) == text.size()) return true;
    return quotingFailed();
  }
  // False when a quoted field is still open at the end.
  bool finish(Collected& collected) {
    if (csv_fini(&parser_, takeField, endRecord, &collected) == 0) return true;
    return quotingFailed();
  }

 private:
  // libcsv stops on a quoting error or when it runs out of memory.
  bool quotingFailed() {
    if (csv_error(&parser_) != CSV_EPARSE) throw std::bad_alloc();
    return false;
  }
  csv_parser parser_{};
};

// Whether a line holds anything but blanks; such a line starts a record when
// none is open.  The delimiter itself is no blank: with tabs between fields,
// a line of tabs is a record of empty fields.
bool holdsField(std::string_view line, Delimiter delimiter) {
  const char separator = delimiter == Delimiter::blanks ? '\0' : delimiterCharacter(delimiter);
  for (const char c : line)
    if (c != '\n' && (!isBlank(static_cast<unsigned char>(c)) || c == separator)) return true;
  return false;
}

// In blanks mode a tab separates fields as a blank does, but libcsv splits on
// one character: tabs outside quotes become blanks.  `inQuotes` carries the
// quoting state across lines.
std::string tabsAsBlanks(std::string_view line, bool& inQuotes) {
  std::string out(line);
  for (char& c : out) {
    if (c == '"')
      inQuotes = !inQuotes;
    else if (c == '\t' && !inQuotes)
      c = ' ';
  }
  return out;
}

}  // namespace

void parseRecords(std::string_view text, Delimiter delimiter, std::string_view source, const RecordSink& sink) {
  CsvParser parser(delimiter);
  Collected collected;
  collected.dropEmptyUnquoted = delimiter == Delimiter::blanks;
  bool inQuotes = false;
  bool recordOpen = false;
  std::size_t recordLine = 0;

  // True when the sink wants more.
  auto deliver = [&]() {
    collected.recordEnded = false;
    recordOpen = false;
    if (collected.fields.empty()) return true;  // a line of blanks in blanks mode
    const bool more = sink(recordLine, collected.fields);
    collected.fields.clear();
    return more;
  };

  std::size_t lineNumber = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lineEnd = text.find('\n', at);
    const std::size_t next = lineEnd == std::string_view::npos ? text.size() : lineEnd + 1;
    const std::string_view line = text.substr(at, next - at);
    at = next;
    ++lineNumber;
    if (!recordOpen && holdsField(line, delimiter)) {
      recordOpen = true;
      recordLine = lineNumber;
    }
    const bool parsed = delimiter == Delimiter::blanks ? parser.feed(tabsAsBlanks(line, inQuotes), collected)
                                                       : parser.feed(line, collected);
    if (!parsed)
      throw CommandError::failed(placeOf(source, lineNumber) +
                                 ": misplaced quote (a field with a quote in it must be quoted whole, "
                                 "each of its quotes doubled)");
    if (collected.recordEnded && !deliver()) return;
  }
  if (!parser.finish(collected))
    throw CommandError::failed(placeOf(source, recordLine) + ": a quoted field in this record is never closed");
  if (collected.recordEnded) deliver();
}

}  // namespace predsel
