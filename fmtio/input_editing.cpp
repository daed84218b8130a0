// What I, F, E, D, G and A take from an input record.
#include <cstring>
#include <string>

#include "fmtio/decimal.h"
#include "fmtio/editing.h"

namespace fmtio::detail {

namespace {

// The characters of a numeric field: at most `width` columns, fewer when
// the record ends or a comma ends the field (the comma is used up).  Blanks
// and tabs are dropped, or under BZ become zeros, except right after the
// exponent letter of a real.
void takeNumericField(InputPosition& at, std::int64_t width, bool real, bool blankZero, std::string& text) {
  text.clear();
  const std::int64_t size = static_cast<std::int64_t>(at.record.size());
  const std::int64_t end = at.column + width > columnLimit ? columnLimit : at.column + width;
  bool afterExponentLetter = false;
  for (std::int64_t i = at.column; i < end && i < size; ++i) {
    const char c = at.record[static_cast<std::size_t>(i)];
    if (c == ',') {
      at.column = i + 1;
      return;
    }
    if (c == ' ' || c == '\t') {
      if (blankZero && !afterExponentLetter) text += '0';
      continue;
    }
    afterExponentLetter = real && (c == 'E' || c == 'e' || c == 'D' || c == 'd');
    text += c;
  }
  at.column = end;
}

}  // namespace

IoStatus editNumericInput(InputPosition& at, const FormatEntry& edit, ItemKind kind, void* element, int scale,
                          bool blankZero) {
  static std::string text;  // reused: no allocation per field once it has grown
  const bool real = edit.letter != 'I';
  takeNumericField(at, edit.number < 0 ? 0 : edit.number, real, blankZero, text);
  const int length = text.size() > INT32_MAX ? INT32_MAX : static_cast<int>(text.size());
  if (!real) {
    std::int32_t value = 0;
    const bool small = kind == ItemKind::integer16;
    if (IoStatus s = parseInteger(text.data(), length, small ? 16 : 32, value)) return s;
    if (small) {
      const auto v = static_cast<std::int16_t>(value);
      std::memcpy(element, &v, sizeof v);
    } else {
      std::memcpy(element, &value, sizeof value);
    }
    return 0;
  }
  double value = 0;
  const bool single = kind == ItemKind::real32;
  if (IoStatus s = parseReal(text.data(), length, edit.digits, scale, single, value)) return s;
  if (single) {
    const auto v = static_cast<float>(value);
    std::memcpy(element, &v, sizeof v);
  } else {
    std::memcpy(element, &value, sizeof value);
  }
  return 0;
}

void editTextInput(InputPosition& at, const FormatEntry& edit, char* element, std::int32_t length) {
  const std::int64_t width = edit.number < 0 ? length : edit.number;
  std::int64_t take = width;
  if (width > length) {
    // Only the last `length` columns of a wide field reach the element.
    at.column = at.column + (width - length) > columnLimit ? columnLimit : at.column + (width - length);
    take = length;
  }
  const std::int64_t size = static_cast<std::int64_t>(at.record.size());
  std::int64_t available = size - at.column;
  if (available < 0) available = 0;
  const std::int64_t copied = take < available ? take : available;
  if (copied > 0) std::memcpy(element, at.record.data() + at.column, static_cast<std::size_t>(copied));
  std::memset(element + copied, ' ', static_cast<std::size_t>(length - copied));
  at.column = at.column + take > columnLimit ? columnLimit : at.column + take;
}

}  // namespace fmtio::detail
