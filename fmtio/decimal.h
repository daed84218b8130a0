// Numbers to field texts and field texts to numbers.  Pure functions: no
// state, no allocation.
//
// Output works on the decimal expansion of a value: a sign, up to 16
// significant digits (correctly rounded, trailing zeros dropped) and decpt,
// with value = 0.d1d2d3... x 10^decpt.  Zero has the digit 0, decpt 0 and no
// sign.  The text functions write into out[0..capacity) and return the text's
// length, or -1 when the text would be longer than `capacity` (the caller
// then fills the field with asterisks).  The caller right-justifies the text
// in its field.
#pragma once

#include <cstdint>

#include "fmtio/fmtio.h"

namespace fmtio::detail {

struct DecimalExpansion {
  bool negative = false;
  int count = 0;  // significant digits in `digits`, 1..16
  int decpt = 0;
  char digits[17] = {};  // ASCII digits, NUL after the last
};

// For finite values; significantDigits is 16 for 64-bit reals (7 for 32-bit).
DecimalExpansion expandDecimal(double value, int significantDigits = 16);

// The real text functions below work on the expansion with
// `significantDigits` digits: 16 for a 64-bit real, 7 for a 32-bit one
// (passed exactly, widened), so that a 32-bit real is rounded on the 7
// digits it shows.

// Iw.m: digits of |value| extended with zeros to at least m; '-' for a
// negative value; '+' under SP only when a digit is shown; empty for 0 with m = 0.
int integerText(std::int64_t value, int m, bool plusSign, char* out, int capacity);
// Fw.d with scale factor k: the value times 10^k rounded half up on its
// 16-digit expansion; no digit before the point for a zero integer part
// unless d = 0; a negative value whose digits shown are all 0 gets no sign,
// under SP too.
int fixedText(double value, int d, int scale, bool plusSign, char* out, int capacity, int significantDigits = 16);
// Ew.d / Ew.dEe / Dw.d; letter is 'E' or 'D'; e = 0 means the default form
// (two digits, or the sign and three digits without the letter beyond 99);
// e = 2 given explicitly is the same form.  A scale factor outside
// -d < k <= d + 1, or a default-form exponent beyond 999, gives -1.
int exponentText(double value, int d, int e, int scale, char letter, bool plusSign, char* out, int capacity,
                 int significantDigits = 16);
// Gw.d / Gw.dEe (e = 0: default), F or E chosen from decpt before rounding.
int generalText(double value, int d, int e, int scale, bool plusSign, char* out, int capacity,
                int significantDigits = 16);
// The list-directed form of a 64-bit real (F24.15 when 1 <= decpt < 8,
// otherwise one digit, the point, 15 digits, the letter E, the exponent's
// sign and three digits: «1.000000000000000E+010»; at most 23 characters).
int listRealText(double value, char* out, int capacity, int significantDigits = 16);

// Infinities and values that are not a number get this one text under every
// numeric descriptor: «Infinity», «-Infinity» («+Infinity» under SP) and
// «NaN»; «Inf», «-Inf», «+Inf» when the long word does not fit; -1
// (asterisks) when nothing fits.  The other text functions call it
// themselves for a non-finite value.
int nonFiniteText(double value, bool plusSign, char* out, int capacity);

// Input.  `text` is the field after blank handling (no blanks left).
// Integer form: optional sign and decimal digits, or b#digits (the sign may
// stand before b); `bits` is 16 or 32.  Errors 6100, 6101, 6302, 6303.  An
// empty text, or one with no digit at all («-», «16#»), is 0.  `out` is left
// alone on error.
IoStatus parseInteger(const char* text, int length, int bits, std::int32_t& out);
// Real form: optional sign, digits with at most one point, optional exponent
// (E or D with optional sign, or a bare sign).  Without a point the last
// `impliedDigits` digits are the fraction; without an exponent the value is
// divided by 10^scale.  `single` asks for a 32-bit result (rounded once,
// from the decimal).  An empty text, or a sign and/or point alone, is 0.
// 6102: no digit before anything else («E5», «--1»); 6103: characters after
// the number (an exponent letter or sign without digits included), or a text
// longer than 100 characters; 6104: beyond the item's range.  A value below
// the smallest one rounds to a subnormal or to zero without error.  `out` is
// left alone on error.
IoStatus parseReal(const char* text, int length, int impliedDigits, int scale, bool single, double& out);

}  // namespace fmtio::detail
