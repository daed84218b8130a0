// Numbers to field texts and field texts to numbers.
//
// Output starts from the value's decimal expansion (at most 16 significant
// digits of a 64-bit real, 7 of a 32-bit one, correctly rounded) and does
// every further rounding on those digits, half up, so that a field shows
// what the expansion says (2.675 is 2.675000000000000 and rounds to 2.68
// under F5.2; the 32-bit 9.995 is 9.995000 and rounds to 10.00).  Every length
// is worked out in 64-bit arithmetic and compared with the capacity before
// anything is written, because widths, d, e and scale factors may come from
// a FORMAT a user typed.
//
// Input builds a canonical decimal text (digits and one exponent) and lets
// the C library round it once, to double or to float.
#include "fmtio/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fmtio/status.h"

namespace fmtio::detail {
namespace {

// A decimal expansion being rounded: count = 0 stands for zero.  decpt is
// 64-bit so that a scale factor can be added without overflow.
struct Digits {
  bool negative = false;
  int count = 0;
  long long decpt = 0;
  char d[17] = {};

  char at(long long i) const { return i >= 0 && i < count ? d[i] : '0'; }
};

Digits load(double value, int significantDigits) {
  DecimalExpansion x = expandDecimal(value, significantDigits);
  Digits w;
  if (x.digits[0] == '0') return w;
  w.negative = x.negative;
  w.count = x.count;
  w.decpt = x.decpt;
  std::memcpy(w.d, x.digits, sizeof w.d);
  return w;
}

// Keeps `keep` significant digits, rounding half up on the digits present.
void roundTo(Digits& w, long long keep) {
  if (w.count == 0 || keep >= w.count) return;
  if (keep < 0) {
    w.count = 0;
    return;
  }
  const bool up = w.d[keep] >= '5';
  w.count = static_cast<int>(keep);
  if (!up) {
    // Drop trailing zeros so that count = 0 keeps meaning zero.
    while (w.count > 0 && w.d[w.count - 1] == '0') --w.count;
    return;
  }
  int i = w.count - 1;
  while (i >= 0 && w.d[i] == '9') --i;
  if (i < 0) {
    // All nines (or nothing kept): the value becomes a one in the next place.
    w.d[0] = '1';
    w.count = 1;
    ++w.decpt;
    return;
  }
  ++w.d[i];
  w.count = i + 1;
}

// Writes the digits at positions [from, from + n) of w (zeros outside its
// significant digits).
char* putDigits(char* p, const Digits& w, long long from, long long n) {
  for (long long i = 0; i < n; ++i) {
    const long long pos = from + i;
    if (pos >= w.count && pos >= 0) {
      // Only zeros from here on.
      std::memset(p, '0', static_cast<std::size_t>(n - i));
      return p + (n - i);
    }
    *p++ = w.at(pos);
  }
  return p;
}

int decimalDigitCount(unsigned long long v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DecimalExpansion expandDecimal(double value, int significantDigits) {
  DecimalExpansion x;
  x.count = 1;
  x.digits[0] = '0';
  if (value == 0 || !std::isfinite(value)) return x;
  if (significantDigits < 1) significantDigits = 1;
  if (significantDigits > 16) significantDigits = 16;

  // The scientific form with significantDigits digits is exact and correctly
  // rounded: [-]d[.ddd]e[+-]xx.
  char buf[48];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significantDigits - 1);
  const char* p = buf;
  const char* end = result.ptr;
  if (*p == '-') {
    x.negative = true;
    ++p;
  }
  int n = 0;
  for (; p < end && *p != 'e'; ++p)
    if (isDigit(*p)) x.digits[n++] = *p;
  int exponent = 0;
  if (p < end) {
    ++p;  // 'e'
    bool negativeExponent = false;
    if (*p == '-' || *p == '+') negativeExponent = *p++ == '-';
    for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
    if (negativeExponent) exponent = -exponent;
  }
  while (n > 1 && x.digits[n - 1] == '0') --n;
  x.digits[n] = '\0';
  x.count = n;
  x.decpt = exponent + 1;
  return x;
}

int integerText(std::int64_t value, int m, bool plusSign, char* out, int capacity) {
  if (m < 0) m = 0;
  unsigned long long magnitude =
      value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  char reversed[20];
  int n = 0;
  while (magnitude != 0) {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  const long long digits = n > m ? n : m;
  const bool sign = value < 0 || (plusSign && digits > 0);
  const long long length = digits + (sign ? 1 : 0);
  if (length > capacity) return -1;
  char* p = out;
  if (sign) *p++ = value < 0 ? '-' : '+';
  std::memset(p, '0', static_cast<std::size_t>(digits - n));
  p += digits - n;
  while (n > 0) *p++ = reversed[--n];
  return static_cast<int>(p - out);
}

int fixedText(double value, int d, int scale, bool plusSign, char* out, int capacity, int significantDigits) {
  if (!std::isfinite(value)) return nonFiniteText(value, plusSign, out, capacity);
  if (d < 0) d = 0;
  if (d >= capacity) return -1;  // the point and d digits alone do not fit

  Digits w = load(value, significantDigits);
  if (w.count != 0) w.decpt += scale;  // times 10^k is a shift of the point
  roundTo(w, w.decpt + d);

  // A negative value that rounds to zeros everywhere shows no sign.
  const bool minus = w.negative && w.count != 0;
  const bool sign = minus || (plusSign && !w.negative);
  const long long integerDigits = w.count != 0 && w.decpt > 0 ? w.decpt : 0;
  const long long lead = integerDigits > 0 ? integerDigits : (d == 0 ? 1 : 0);
  const long long length = (sign ? 1 : 0) + lead + 1 + d;
  if (length > capacity) return -1;

  char* p = out;
  if (sign) *p++ = minus ? '-' : '+';
  if (integerDigits > 0)
    p = putDigits(p, w, 0, integerDigits);
  else if (d == 0)
    *p++ = '0';
  *p++ = '.';
  p = putDigits(p, w, w.count != 0 ? w.decpt : 0, d);
  return static_cast<int>(p - out);
}

int exponentText(double value, int d, int e, int scale, char letter, bool plusSign, char* out, int capacity,
                 int significantDigits) {
  if (!std::isfinite(value)) return nonFiniteText(value, plusSign, out, capacity);
  if (d < 0) d = 0;
  const long long k = scale;
  // The scale factor must leave at least one significant digit and at most
  // d + 1 digits before the point; outside that the field is asterisks.
  if (k > static_cast<long long>(d) + 1 || k <= -static_cast<long long>(d)) return -1;
  const long long significant = k > 0 ? static_cast<long long>(d) + 1 : d + k;
  const long long mantissa = k > 0 ? static_cast<long long>(d) + 2 : static_cast<long long>(d) + 1;
  if (mantissa > capacity) return -1;

  Digits w = load(value, significantDigits);
  roundTo(w, significant);
  const long long exponent = w.count != 0 ? w.decpt - k : 0;
  const unsigned long long magnitude = static_cast<unsigned long long>(exponent < 0 ? -exponent : exponent);

  bool showLetter = true;
  long long exponentDigits;
  if (e <= 0 || e == 2) {
    // Beyond 99 the letter gives way to a third digit; beyond 999 there is
    // no form left.
    if (magnitude <= 99) {
      exponentDigits = 2;
    } else if (magnitude <= 999) {
      exponentDigits = 3;
      showLetter = false;
    } else {
      return -1;
    }
  } else {
    if (decimalDigitCount(magnitude) > e) return -1;
    exponentDigits = e;
  }

  const bool sign = w.negative || plusSign;
  const long long length = (sign ? 1 : 0) + mantissa + (showLetter ? 1 : 0) + 1 + exponentDigits;
  if (length > capacity) return -1;

  char* p = out;
  if (sign) *p++ = w.negative ? '-' : '+';
  if (k > 0) {
    p = putDigits(p, w, 0, k);
    *p++ = '.';
    p = putDigits(p, w, k, d - k + 1);
  } else {
    *p++ = '.';
    std::memset(p, '0', static_cast<std::size_t>(-k));
    p += -k;
    p = putDigits(p, w, 0, d + k);
  }
  if (showLetter) *p++ = letter;
  *p++ = exponent < 0 ? '-' : '+';
  const int shown = decimalDigitCount(magnitude);
  std::memset(p, '0', static_cast<std::size_t>(exponentDigits - shown));
  p += exponentDigits - shown;
  char reversed[20];
  int n = 0;
  unsigned long long rest = magnitude;
  do {
    reversed[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (n > 0) *p++ = reversed[--n];
  return static_cast<int>(p - out);
}

int generalText(double value, int d, int e, int scale, bool plusSign, char* out, int capacity, int significantDigits) {
  if (!std::isfinite(value)) return nonFiniteText(value, plusSign, out, capacity);
  if (d < 0) d = 0;
  const DecimalExpansion x = expandDecimal(value, significantDigits);
  const int decpt = x.digits[0] == '0' ? 0 : x.decpt;
  if (decpt < 0 || decpt > d) return exponentText(value, d, e, scale, 'E', plusSign, out, capacity, significantDigits);

  // F form in the place of the mantissa, blanks in the place of the
  // exponent; the scale factor does not apply.
  const long long blanks = (e <= 0 ? 2LL : static_cast<long long>(e)) + 2;
  if (blanks > capacity) return -1;
  const int n = fixedText(value, d - decpt, 0, plusSign, out, capacity - static_cast<int>(blanks), significantDigits);
  if (n < 0) return -1;
  std::memset(out + n, ' ', static_cast<std::size_t>(blanks));
  return n + static_cast<int>(blanks);
}

int listRealText(double value, char* out, int capacity, int significantDigits) {
  if (!std::isfinite(value)) return nonFiniteText(value, false, out, capacity);
  const Digits w = load(value, significantDigits);
  if (w.count != 0 && w.decpt >= 1 && w.decpt < 8)
    return fixedText(value, 15, 0, false, out, capacity, significantDigits);

  // One digit, the point, 15 digits, E, the exponent's sign and three digits.
  const int length = (w.negative ? 1 : 0) + 22;
  if (length > capacity) return -1;
  char* p = out;
  if (w.negative) *p++ = '-';
  *p++ = w.at(0);
  *p++ = '.';
  p = putDigits(p, w, 1, 15);
  const long long exponent = w.count != 0 ? w.decpt - 1 : 0;
  const long long magnitude = exponent < 0 ? -exponent : exponent;
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  *p++ = static_cast<char>('0' + magnitude / 100);
  *p++ = static_cast<char>('0' + magnitude / 10 % 10);
  *p++ = static_cast<char>('0' + magnitude % 10);
  return static_cast<int>(p - out);
}

int nonFiniteText(double value, bool plusSign, char* out, int capacity) {
  const char* words[2];
  char sign = '\0';
  if (std::isnan(value)) {
    words[0] = "NaN";
    words[1] = "NaN";
  } else {
    words[0] = "Infinity";
    words[1] = "Inf";
    if (std::signbit(value))
      sign = '-';
    else if (plusSign)
      sign = '+';
  }
  for (const char* word : words) {
    const int length = static_cast<int>(std::strlen(word)) + (sign != '\0' ? 1 : 0);
    if (length > capacity) continue;
    char* p = out;
    if (sign != '\0') *p++ = sign;
    std::memcpy(p, word, std::strlen(word));
    return length;
  }
  return -1;
}

IoStatus parseInteger(const char* text, int length, int bits, std::int32_t& out) {
  if (length <= 0) {
    out = 0;
    return 0;
  }
  // Magnitudes saturate well above the largest valid one, so a long run of
  // digits cannot overflow and still reports 6100.
  constexpr long long saturated = 1LL << 40;
  int i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  int hash = -1;
  for (int j = i; j < length; ++j)
    if (text[j] == '#') {
      hash = j;
      break;
    }
  int base = 10;
  if (hash >= 0) {
    long long b = 0;
    for (int j = i; j < hash; ++j) {
      if (!isDigit(text[j])) return errIntegerCharacter;
      b = b * 10 + (text[j] - '0');
      if (b > 1000) b = 1000;
    }
    if (b == 0) b = 16;
    if (b < 2 || b > 36) return errRadixBase;
    for (int j = hash + 1; j < length; ++j)
      if (text[j] == '#') return errRadixSecondHash;
    base = static_cast<int>(b);
    i = hash + 1;
  }
  long long magnitude = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    int digit;
    if (isDigit(c))
      digit = c - '0';
    else if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'z')
      digit = c - 'a' + 10;
    else
      return errIntegerCharacter;
    if (digit >= base) return errIntegerCharacter;
    magnitude = magnitude * base + digit;
    if (magnitude > saturated) magnitude = saturated;
  }
  if (magnitude > 2147483647LL) return errIntegerOverflow;
  const long long v = negative ? -magnitude : magnitude;
  if (bits == 16 && (v < -32768 || v > 32767)) return errIntegerOverflow;
  out = static_cast<std::int32_t>(v);
  return 0;
}

IoStatus parseReal(const char* text, int length, int impliedDigits, int scale, bool single, double& out) {
  if (length <= 0) {
    out = 0;
    return 0;
  }
  if (length > 100) return errRealLeftover;

  int i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  // Significant digits without leading zeros; value = digits x 10^power.
  char digits[101];
  int count = 0;
  long long power = 0;
  bool point = false;
  bool anyDigit = false;
  for (; i < length; ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      anyDigit = true;
      if (point) --power;
      if (count == 0 && c == '0') continue;
      digits[count++] = c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) {
    // A sign or a point alone is a field with no digits: zero.  Anything
    // else without a digit before it is not a number.
    if (i == length) {
      out = 0;
      return 0;
    }
    return errNoRealNumber;
  }

  bool exponentGiven = false;
  long long exponent = 0;
  if (i < length) {
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
      ++i;
    else if (c != '+' && c != '-')
      return errRealLeftover;
    bool negativeExponent = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    if (i == length || !isDigit(text[i])) return errRealLeftover;
    for (; i < length && isDigit(text[i]); ++i) {
      exponent = exponent * 10 + (text[i] - '0');
      if (exponent > 1000000000LL) exponent = 1000000000LL;
    }
    if (i < length) return errRealLeftover;
    if (negativeExponent) exponent = -exponent;
    exponentGiven = true;
  }

  if (count == 0) {
    out = 0;
    return 0;
  }
  if (!point) power -= impliedDigits;
  power += exponentGiven ? exponent : -static_cast<long long>(scale);
  // Far beyond any double either way; keeps the text short.
  if (power > 100000) power = 100000;
  if (power < -100000) power = -100000;

  char canonical[128];
  char* p = canonical;
  if (negative) *p++ = '-';
  std::memcpy(p, digits, static_cast<std::size_t>(count));
  p += count;
  *p++ = 'e';
  const auto result = std::to_chars(p, canonical + sizeof canonical - 1, power);
  *result.ptr = '\0';

  // Underflow gives zero or a subnormal value, as the rounding says.
  const double value = single ? static_cast<double>(std::strtof(canonical, nullptr)) : std::strtod(canonical, nullptr);
  if (std::isinf(value)) return errRealRange;
  out = value;
  return 0;
}

}  // namespace fmtio::detail
