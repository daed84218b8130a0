// The record buffer of a WRITE and the field each data edit descriptor
// places in it.
#include <cstring>

#include "fmtio/decimal.h"
#include "fmtio/editing.h"

namespace fmtio::detail {

namespace {

char field[fieldBufferSize];

}  // namespace

char* fieldBuffer() { return field; }

bool OutputRecord::fillGap(std::int64_t start) {
  // Pending blanks up to where the characters go (or up to the limit, the
  // record being cut there).
  const std::int64_t end = start < recordLimit ? start : recordLimit;
  const auto size = static_cast<std::int64_t>(chars_.size());
  if (size < end) chars_.append(static_cast<std::size_t>(end - size), ' ');
  return start < recordLimit;
}

void OutputRecord::place(const char* chars, std::int64_t count) {
  if (count <= 0) return;
  const std::int64_t start = column_;
  moveRight(count);
  if (!fillGap(start)) return;
  const std::int64_t stop = column_ < recordLimit ? column_ : recordLimit;  // pending blanks
  const auto n = static_cast<std::size_t>(stop - start);
  const auto at = static_cast<std::size_t>(start);
  // Overwrites what a move to the left came back over, then lengthens.
  const std::size_t overlap = at + n <= chars_.size() ? n : chars_.size() - at;
  chars_.replace(at, overlap, chars, overlap);
  chars_.append(chars + overlap, n - overlap);
}

void OutputRecord::repeat(char c, std::int64_t count) {
  if (count <= 0) return;
  const std::int64_t start = column_;
  moveRight(count);
  if (!fillGap(start)) return;
  const std::int64_t stop = column_ < recordLimit ? column_ : recordLimit;
  const auto n = static_cast<std::size_t>(stop - start);
  const auto at = static_cast<std::size_t>(start);
  const std::size_t overlap = at + n <= chars_.size() ? n : chars_.size() - at;
  chars_.replace(at, overlap, overlap, c);
  chars_.append(n - overlap, c);
}

double realValue(ItemKind kind, const void* element) {
  if (kind == ItemKind::real64) {
    double v;
    std::memcpy(&v, element, sizeof v);
    return v;
  }
  float f;
  std::memcpy(&f, element, sizeof f);
  return f;
}

int significantDigitsOf(ItemKind kind) { return kind == ItemKind::real32 ? 7 : 16; }

std::int64_t integerValue(ItemKind kind, const void* element) {
  if (kind == ItemKind::integer16) {
    std::int16_t v;
    std::memcpy(&v, element, sizeof v);
    return v;
  }
  std::int32_t v;
  std::memcpy(&v, element, sizeof v);
  return v;
}

void editOutput(OutputRecord& record, const FormatEntry& edit, ItemKind kind, const void* element, std::int32_t length,
                int scale, bool signPlus) {
  if (edit.letter == 'A') {
    // The text, or a number's storage bytes, right-justified in a wider field.
    const std::int64_t width = edit.number < 0 ? length : edit.number;
    if (width > length) {
      record.repeat(' ', width - length);
      record.place(static_cast<const char*>(element), length);
    } else {
      record.place(static_cast<const char*>(element), width);
    }
    return;
  }
  const std::int64_t width = edit.number < 0 ? 0 : edit.number;
  const int capacity = width < fieldBufferSize ? static_cast<int>(width) : fieldBufferSize;
  char* out = fieldBuffer();
  int n = -1;
  switch (edit.letter) {
    case 'I': n = integerText(integerValue(kind, element), edit.digits, signPlus, out, capacity); break;
    case 'F':
      n = fixedText(realValue(kind, element), edit.digits, scale, signPlus, out, capacity, significantDigitsOf(kind));
      break;
    case 'E':
    case 'D':
      n = exponentText(realValue(kind, element), edit.digits, edit.exponent, scale, edit.letter, signPlus, out,
                       capacity, significantDigitsOf(kind));
      break;
    case 'G':
      n = generalText(realValue(kind, element), edit.digits, edit.exponent, scale, signPlus, out, capacity,
                      significantDigitsOf(kind));
      break;
    default: break;  // the walk hands no element to L or Z
  }
  if (n < 0) {
    record.repeat('*', width);  // too narrow: never an error
    return;
  }
  record.repeat(' ', width - n);
  record.place(out, n);
}

}  // namespace fmtio::detail
