/*
 * Turns the bytes of a source into a DelimitedTable that holds its own copy of the text.
 * readDelimitedFile fetches the bytes and hands them to parseDelimitedText, which settles the
 * delimiter before parseRecords calls back with one record at a time. The first record becomes the
 * header, whose length later records must match.
 */
#include "predsel/input/delimited_text.h"

#include <utility>

#include "predsel/command_error.h"
#include "predsel/input/delimiter_detection.h"
#include "predsel/input/record_parser.h"
#include "predsel/input/text_encoding.h"
#include "predsel/input/text_source.h"

namespace predsel {
namespace {

std::string_view withoutByteOrderMark(std::string_view text) {
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  if (text.substr(0, mark.size()) == mark) text.remove_prefix(mark.size());
  return text;
}

std::string fieldCountMismatch(const DelimitedTable& table, std::size_t line, std::size_t count) {
  return placeOf(table.source, line) + ": " + counted(count, "field") + " where the header has " +
         std::to_string(table.columnCount());
}

}  // namespace

DelimitedTable parseDelimitedText(std::string_view text, std::string source, std::optional<Delimiter> delimiter) {
  text = withoutByteOrderMark(text);
  checkTextEncoding(text, source);
  DelimitedTable table;
  table.source = std::move(source);
  table.delimiter = delimiter ? *delimiter : detectDelimiter(text);
  parseRecords(text, table.delimiter, table.source, [&](std::size_t line, const RecordFields& fields) {
    // headerLine doubles as the sign that no header has been taken yet, which holds as long as
    // lines count from 1.
    if (table.headerLine == 0) {
      table.headerLine = line;
      for (std::size_t k = 0; k < fields.size(); ++k) table.header.emplace_back(fields[k]);
      return true;
    }
    // field() computes positions from the column count, so one record of another length would
    // shift every field after it.
    if (fields.size() != table.columnCount())
      throw CommandError::failed(fieldCountMismatch(table, line, fields.size()));
    table.recordLines.push_back(line);
    // The ends count from the start of their own record, so the offset is taken before the append:
    // with 10 characters stored, ends 2 and 5 become 12 and 15.
    const std::size_t offset = table.characters.size();
    table.characters += fields.characters();
    for (const std::size_t end : fields.ends()) table.fieldEnds.push_back(offset + end);
    return true;
  });
  if (table.headerLine == 0) throw CommandError::failed(table.source + ": the file is empty (no header line)");
  return table;
}

DelimitedTable readDelimitedFile(const std::string& path, std::optional<Delimiter> delimiter) {
  SourceText source = readSource(path);
  return parseDelimitedText(source.bytes, std::move(source.name), delimiter);
}

}  // namespace predsel
