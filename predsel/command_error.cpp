/*
 * Builds the short texts used in predsel's messages and text report: places, clipped or escaped
 * input text, counts, and the errors for sums of squares out of range. quoted rests on shown, and
 * both error builders rest on quoted, so a name longer than 64 bytes is cut in those messages.
 * printable escapes control characters but does not cut.
 */
#include "predsel/command_error.h"

#include <limits>

namespace predsel {

std::string placeOf(std::string_view source, std::size_t line) {
  return std::string(source) + ":" + std::to_string(line);
}

std::string shown(std::string_view text) {
  constexpr std::size_t longest = 64;
  if (text.size() <= longest) return std::string(text);
  // text[cut] is the first byte dropped. With 63 ASCII bytes and then a two-byte character,
  // text[64] is a continuation byte, so cut falls to 63 and that character is dropped whole.
  std::size_t cut = longest;
  // Never end inside a UTF-8 character: back off over its continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string quoted(std::string_view text) { return "'" + shown(text) + "'"; }

std::string printable(std::string_view text) {
  constexpr const char* hex = "0123456789abcdef";
  std::string shownText;
  shownText.reserve(text.size());
  for (std::size_t k = 0; k < text.size(); ++k) {
    // Unsigned, since a plain char may be negative and would then pass the test below 0x20.
    const auto byte = static_cast<unsigned char>(text[k]);
    if (byte == '\n') {
      shownText += "\\n";
    } else if (byte == '\r') {
      shownText += "\\r";
    } else if (byte == '\t') {
      shownText += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      shownText += "\\x";
      shownText += hex[byte >> 4];
      shownText += hex[byte & 15];
    } else if (byte == 0xc2 && k + 1 < text.size() && static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[k + 1]) <= 0x9f) {
      const auto next = static_cast<unsigned char>(text[++k]);
      shownText += "\\u00";
      shownText += hex[next >> 4];
      shownText += hex[next & 15];
    } else {
      shownText += text[k];
    }
  }
  return shownText;
}

CommandError tooLargeToSquare(std::string_view variable) {
  return CommandError::failed("the values of " + quoted(variable) +
                              " are too large: their squares exceed the range of the computation");
}

CommandError tooSmallToSquare(std::string_view variable) {
  return CommandError::failed("the values of " + quoted(variable) +
                              " are too small: their squares fall below the range of the computation");
}

// A constant variable gives 0 with varies false and passes; 1e-310 is reported whatever varies
// says.
bool squaresUnderflow(double squares, bool varies) {
  return squares < std::numeric_limits<double>::min() && (squares > 0.0 || varies);
}

std::string counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace predsel
