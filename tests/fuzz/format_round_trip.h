// The FORMAT fuzzer's property: a value written under a FORMAT of one data
// edit descriptor and read back under the same FORMAT equals the value
// rounded as that FORMAT says.  The expected value is worked out here from
// the C library's decimal expansion of the value, with integer arithmetic,
// apart from the library's own editing, so that a fault in the library's
// rounding, its placing of the point or its reading of the field shows as a
// difference.
//
// The FORMATs checked: '(' then any of S, SP, SS and kP, each followed by a
// comma (kP may also stand right before the descriptor), then one of
//   [r]Iw[.m]       with a 16- or 32-bit integer: read back, the value itself
//   [r]Fw.d         with a real: the value times 10^k rounded half up to d
//                   places; read back (no exponent in the field) divided by
//                   10^k again
//   [r]Ew.d[Ee], [r]Dw.d
//                   with a real: rounded half up to d + k significant digits
//                   (k <= 0) or d + 1 (k > 0); the field's exponent makes
//                   the read ignore k
//   [r]Gw.d[Ee]     with a real: when the value's decimal exponent decpt
//                   (value = 0.d1d2... x 10^decpt, taken before rounding)
//                   is 0 to d, rounded half up to d - decpt places with no
//                   scale factor, and read back divided by 10^k (there is no
//                   exponent in the field); otherwise as Ew.d
//   ')'
// in upper case and without blanks; any other FORMAT is left to the rest of
// the fuzzer.  "The value" of a 64-bit real is its 16 significant digits
// correctly rounded, and of a 32-bit real its 7 (the digits the library
// shows); half up means a dropped digit of 5 or more rounds the last kept
// digit up.  The read rounds the decimal it finds once, to the item's
// precision, as the C library's conversion does.
//
// Where the property does not hold, and so is not checked:
// - a field of asterisks: the value does not fit the width, the exponent
//   does not fit its digits, or the scale factor is outside -d < k <= d + 1
//   (E, D and G in E form);
// - infinities and NaN, whose words the numeric input does not read;
// - a field of more than 100 characters besides blanks, the longest numeric
//   field the library reads (it reports 6103 instead);
// - a width beyond a record's 65 536 characters, where the record is cut;
// - an item whose kind does not suit the descriptor (I with a real, F, E, D
//   or G with an integer), and a FORMAT the library refuses.
// A value that the rounding carries beyond the largest real is read back as
// error 6104, and the property asks for exactly that.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fmtio/fmtio.h"

namespace format_round_trip {

// One data edit descriptor with the scale factor before it.
struct Descriptor {
  char letter = 0;  // I, F, E, D or G
  long long width = 0;
  long long digits = -1;  // d (or m), -1 when not given
  long long scale = 0;    // k
};

// A decimal number R x 10^exponent, R whole and not negative.
struct Decimal {
  bool negative = false;
  std::uint64_t digits = 0;
  long long exponent = 0;
};

inline constexpr long long recordLimit = 65536;
inline constexpr long long longestNumericField = 100;
inline constexpr fmtio::IoStatus realOutOfRange = 6104;

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of at most nine digits at `at`, with an optional sign when
// `signed_` (the scale factor).
inline bool number(std::string_view text, std::size_t& at, long long& value, bool signed_ = false) {
  bool negative = false;
  if (signed_ && at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
  const std::size_t first = at;
  value = 0;
  while (at < text.size() && isDigit(text[at]) && at - first < 9) value = value * 10 + (text[at++] - '0');
  if (at == first || (at < text.size() && isDigit(text[at]))) return false;
  if (negative) value = -value;
  return true;
}

inline bool parse(std::string_view text, Descriptor& d) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  std::size_t at = 1;
  const std::size_t end = text.size() - 1;
  for (;;) {
    // A scale factor, a sign control, or the descriptor itself.
    long long n = 0;
    std::size_t mark = at;
    if (number(text, mark, n, true) && mark < end && text[mark] == 'P') {
      d.scale = n;
      at = mark + 1;
      if (at < end && text[at] == ',') ++at;
      continue;
    }
    if (text.compare(at, 2, "S,") == 0) {
      at += 2;
      continue;
    }
    if (text.compare(at, 3, "SP,") == 0 || text.compare(at, 3, "SS,") == 0) {
      at += 3;
      continue;
    }
    break;
  }
  long long repeat = 0;
  std::size_t mark = at;
  if (number(text, mark, repeat)) {
    if (repeat < 1) return false;
    at = mark;
  }
  if (at >= end || std::strchr("IFEDG", text[at]) == nullptr) return false;
  d.letter = text[at++];
  if (!number(text, at, d.width) || d.width < 1) return false;
  if (at < end && text[at] == '.') {
    ++at;
    if (!number(text, at, d.digits)) return false;
  }
  if (d.letter != 'I' && d.digits < 0) return false;
  if ((d.letter == 'E' || d.letter == 'G') && at < end && text[at] == 'E') {
    long long e = 0;
    ++at;
    if (!number(text, at, e)) return false;
  }
  return at == end;
}

// The decimal digits the library shows of a finite real: 16 significant
// digits of a 64-bit one, 7 of a 32-bit one, from the C library's
// correctly rounded scientific form.
inline Decimal shownDigits(double value, bool single) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*e", single ? 6 : 15, value);
  Decimal x;
  const char* p = text;
  if (*p == '-') {
    x.negative = true;
    ++p;
  }
  long long count = 0;
  for (; *p != 'e'; ++p)
    if (isDigit(*p)) {
      x.digits = x.digits * 10 + static_cast<std::uint64_t>(*p - '0');
      ++count;
    }
  x.exponent = std::strtoll(p + 1, nullptr, 10) - (count - 1);
  if (x.digits == 0) x = Decimal{};
  return x;
}

// decpt of value = 0.d1d2... x 10^decpt; 0 for zero.
inline long long decimalPoint(const Decimal& x) {
  if (x.digits == 0) return 0;
  long long count = 0;
  for (std::uint64_t v = x.digits; v != 0; v /= 10) ++count;
  return x.exponent + count;
}

// x rounded half up to a multiple of 10^place.
inline Decimal roundHalfUp(Decimal x, long long place) {
  if (place <= x.exponent) return x;
  const long long dropped = place - x.exponent;
  if (dropped > 17) {
    x.digits = 0;  // fewer than 17 digits: below half of 10^place
  } else {
    std::uint64_t unit = 1;
    for (long long k = 0; k < dropped; ++k) unit *= 10;
    const std::uint64_t kept = x.digits / unit;
    x.digits = kept + (x.digits % unit >= unit / 2 ? 1 : 0);
  }
  x.exponent = place;
  return x;
}

// What the read gives for the decimal, at the item's precision.
inline double converted(const Decimal& x, bool single) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%llue%lld", x.negative ? "-" : "", static_cast<unsigned long long>(x.digits),
                x.exponent);
  return single ? static_cast<double>(std::strtof(text, nullptr)) : std::strtod(text, nullptr);
}

// The value the property expects back for a real under `d`.
inline double expectedReal(const Descriptor& d, double value, bool single) {
  Decimal x = shownDigits(value, single);
  const long long decpt = decimalPoint(x);
  const long long k = d.scale;
  const bool fixedForm = d.letter == 'F' || (d.letter == 'G' && decpt >= 0 && decpt <= d.digits);
  if (fixedForm) {
    // Output shifts the point by k for F only; the read shifts it back for
    // any field without an exponent.
    const long long shift = d.letter == 'F' ? k : 0;
    if (x.digits != 0) x.exponent += shift;
    const long long places = d.letter == 'F' ? d.digits : d.digits - decpt;
    x = roundHalfUp(x, -places);
    x.exponent -= k;
    return converted(x, single);
  }
  const long long significant = k > 0 ? d.digits + 1 : d.digits + k;
  return converted(roundHalfUp(x, decpt - significant), single);
}

// The bytes of the one record in `name`, without its line end.
inline std::string recordOf(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string record = bytes.str();
  if (record.size() >= 2 && record.compare(record.size() - 2, 2, "\r\n") == 0) record.resize(record.size() - 2);
  return record;
}

[[noreturn]] inline void fail(std::string_view format, const std::string& field, const char* what, double read,
                              double expected) {
  std::fprintf(stderr, "\n*** round trip under %.*s: field \"%s\" %s (read %.17g, expected %.17g)\n",
               static_cast<int>(format.size()), format.data(), field.c_str(), what, read, expected);
  std::abort();
}

// Writes `element` alone under `spec` to a file, reads it back under the
// same spec and checks the result.
inline void check(std::string_view format, const fmtio::FormatSpec& spec, const Descriptor& d,
                  const fmtio::IoItem& element) {
  using fmtio::ItemKind;
  const bool integer = element.kind == ItemKind::integer16 || element.kind == ItemKind::integer32;
  const bool real = element.kind == ItemKind::real32 || element.kind == ItemKind::real64;
  if ((d.letter == 'I') != integer || (!integer && !real) || d.width > recordLimit) return;
  double value = 0;
  if (element.kind == ItemKind::real64) std::memcpy(&value, element.address, sizeof value);
  if (element.kind == ItemKind::real32) {
    float f;
    std::memcpy(&f, element.address, sizeof f);
    value = f;
  }
  if (!std::isfinite(value)) return;

  const fmtio::IoOptions options{.returnErrors = true};
  constexpr fmtio::UnitNumber unit = 8;
  const char* name = "ROUNDTRIP.DAT";
  unlink(name);
  if (fmtio::openUnit(unit, name, "NEW", "NULL", options) != 0) return;
  const fmtio::IoStatus written = fmtio::RecordWriter::write(unit, spec, {element}, options);
  fmtio::closeUnit(unit, options);
  if (written != 0) return;  // a FORMAT the library refuses
  const std::string field = recordOf(name);
  if (field.find('*') != std::string::npos) return;
  std::size_t shown = 0;
  for (const char c : field) shown += c != ' ';
  if (static_cast<long long>(shown) > longestNumericField) return;

  alignas(8) unsigned char back[8] = {};
  const fmtio::IoItem target{element.kind, back, 1, element.length};
  if (fmtio::openUnit(unit, name, "OLD", "NULL", options) != 0) std::abort();
  const fmtio::IoStatus read = fmtio::RecordReader::read(unit, spec, {target}, options);
  fmtio::closeUnit(unit, options);

  if (integer) {
    const std::int64_t wrote = element.kind == ItemKind::integer16 ? *static_cast<const std::int16_t*>(element.address)
                                                                   : *static_cast<const std::int32_t*>(element.address);
    std::int64_t got = 0;
    if (element.kind == ItemKind::integer16) {
      std::int16_t v;
      std::memcpy(&v, back, sizeof v);
      got = v;
    } else {
      std::int32_t v;
      std::memcpy(&v, back, sizeof v);
      got = v;
    }
    if (read != 0) fail(format, field, "not read", 0, static_cast<double>(wrote));
    if (got != wrote) fail(format, field, "read back as another integer", static_cast<double>(got), wrote);
    return;
  }
  const bool single = element.kind == ItemKind::real32;
  const double expected = expectedReal(d, value, single);
  double got = 0;
  if (single) {
    float f;
    std::memcpy(&f, back, sizeof f);
    got = f;
  } else {
    std::memcpy(&got, back, sizeof got);
  }
  if (std::isinf(expected)) {
    if (read != realOutOfRange) fail(format, field, "read without the range error", got, expected);
    return;
  }
  if (read != 0) fail(format, field, "not read", got, expected);
  if (got != expected) fail(format, field, "read back as another value", got, expected);
}

}  // namespace format_round_trip
