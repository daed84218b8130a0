#include "predsel/input_error.h"

namespace predsel {

std::string placeOf(std::string_view source, std::size_t line) {
  return std::string(source) + ":" + std::to_string(line);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace predsel
