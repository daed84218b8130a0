#include "predsel/command_error.h"

#include <limits>

namespace predsel {

std::string placeOf(std::string_view source, std::size_t line) {
  return std::string(source) + ":" + std::to_string(line);
}

std::string shown(std::string_view text) {
  constexpr std::size_t longest = 64;
  if (text.size() <= longest) return std::string(text);
  std::size_t cut = longest;
  // Never end inside a UTF-8 character: back off over its continuation bytes.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "...";
}

std::string quoted(std::string_view text) { return "'" + shown(text) + "'"; }

CommandError tooLargeToSquare(std::string_view variable) {
  return CommandError::failed("the values of " + quoted(variable) +
                              " are too large: their squares exceed the range of the computation");
}

CommandError tooSmallToSquare(std::string_view variable) {
  return CommandError::failed("the values of " + quoted(variable) +
                              " are too small: their squares fall below the range of the computation");
}

bool squaresUnderflow(double squares, bool varies) {
  return squares < std::numeric_limits<double>::min() && (squares > 0.0 || varies);
}

std::string oneLine(std::string_view message) {
  std::string line;
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      const char* hex = "0123456789abcdef";
      line += "\\x";
      line += hex[byte >> 4];
      line += hex[byte & 15];
    } else {
      line += c;
    }
  }
  return line;
}

std::string counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace predsel
