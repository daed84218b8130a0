/*
 * Builds the wording of input messages and tells when a sum of squares is too small to use. The
 * two errors about squares are returned, not thrown, which leaves the throw to the caller.
 */
#include "predsel/input_error.h"

#include <limits>

namespace predsel {

std::string placeOf(std::string_view source, std::size_t line) {
  return std::string(source) + ":" + std::to_string(line);
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

InputError tooLargeToSquare(std::string_view variable) {
  return InputError::data("the values of " + quoted(variable) +
                          " are too large: their squares exceed the range of the computation");
}

InputError tooSmallToSquare(std::string_view variable) {
  return InputError::data("the values of " + quoted(variable) +
                          " are too small: their squares fall below the range of the computation");
}

bool squaresUnderflow(double squares, bool varies) {
  // A sum of exactly 0 is the true result for a constant variable, so it counts only when the
  // values vary.
  return squares < std::numeric_limits<double>::min() && (squares > 0.0 || varies);
}

std::string counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

}  // namespace predsel
