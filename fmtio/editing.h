// Field editing: what one data edit descriptor takes from an input record
// (input_editing.cpp) and the text it places in an output record
// (output_editing.cpp), one small function per kind of descriptor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fmtio/compiled_format.h"
#include "fmtio/fmtio.h"

namespace fmtio::detail {

// Columns are 0-based and may lie beyond the record's end; they never grow
// past this, whatever positions a FORMAT asks for.
inline constexpr std::int64_t columnLimit = std::int64_t{1} << 40;

// Input.  The current record and the column the next field starts at.
struct InputPosition {
  std::string_view record;
  std::int64_t column = 0;
};

// I, F, E, D, G into an integer or real element; `element` points at it.
IoStatus editNumericInput(InputPosition& at, const FormatEntry& edit, ItemKind kind, void* element, int scale,
                          bool blankZero);
// A into an element of `length` bytes (text, or a number's storage bytes).
void editTextInput(InputPosition& at, const FormatEntry& edit, char* element, std::int32_t length);

// Output.  Records are capped at `recordLimit` characters: characters placed
// beyond it are dropped, so a hostile width or position cannot make a
// record allocate without bound.
inline constexpr std::int64_t recordLimit = 65536;

class OutputRecord {
 public:
  // Places characters at the current column, blanks filling any gap left by
  // a move to the right; the column then advances past them.
  void place(const char* chars, std::int64_t count);
  void repeat(char c, std::int64_t count);
  void moveRight(std::int64_t n) { column_ = column_ + n > columnLimit ? columnLimit : column_ + n; }
  void moveLeft(std::int64_t n) { column_ = column_ - n < 0 ? 0 : column_ - n; }
  void moveTo(std::int64_t column) { column_ = column < 0 ? 0 : (column > columnLimit ? columnLimit : column); }
  std::int64_t length() const { return static_cast<std::int64_t>(chars_.size()); }
  std::string_view text() const { return chars_; }
  void clear() {
    chars_.clear();
    column_ = 0;
  }

 private:
  bool fillGap(std::int64_t start);

  std::string chars_;
  std::int64_t column_ = 0;
};

// Places the field of a data edit descriptor for one element.
void editOutput(OutputRecord& record, const FormatEntry& edit, ItemKind kind, const void* element, std::int32_t length,
                int scale, bool signPlus);

// The value of a real element, a 32-bit one widened exactly; it prints with
// significantDigitsOf(kind) digits: 16 for a 64-bit real, 7 for a 32-bit
// one.  (A double nearest to the 7 digits would not do: its own 16 digits
// can differ, as 9.994999999999999 for 9.995.)
double realValue(ItemKind kind, const void* element);
int significantDigitsOf(ItemKind kind);
std::int64_t integerValue(ItemKind kind, const void* element);

// A buffer for one field's text (shared: statements never overlap).
char* fieldBuffer();
inline constexpr int fieldBufferSize = static_cast<int>(recordLimit);

}  // namespace fmtio::detail

namespace fmtio::detail {

// The record buffer that WRITE statements build in.
OutputRecord& statementRecord();

}  // namespace fmtio::detail
