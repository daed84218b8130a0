// The one failure that leaves predsel's input layer: a message meant for the
// user and whether the data or the command line is at fault.  The program's
// main writes `predsel: <message>` on standard error and exits with
// exitStatus(); nothing in the input layer writes anything itself.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace predsel {

enum class InputErrorKind {
  data,   // the input cannot be used as it stands: exit status 1
  usage,  // the command asks for something the input does not have: exit status 2
};

class InputError : public std::runtime_error {
 public:
  InputError(InputErrorKind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

  static InputError data(const std::string& message) { return {InputErrorKind::data, message}; }
  static InputError usage(const std::string& message) { return {InputErrorKind::usage, message}; }

  InputErrorKind kind() const { return kind_; }
  int exitStatus() const { return kind_ == InputErrorKind::usage ? 2 : 1; }

 private:
  InputErrorKind kind_;
};

// "wdbc.csv:17", the prefix of a message about one line of an input.
std::string placeOf(std::string_view source, std::size_t line);

// A name or value from the input as a message shows it: its first 64 bytes
// and "..." when it is longer, so that one line of a message stays readable
// whatever the data hold.
std::string shown(std::string_view text);

// shown(text) in single quotes, as messages show names and values.
std::string quoted(std::string_view text);

// The data error of a variable whose sum of squares is beyond the range of
// 64-bit numbers.
InputError tooLargeToSquare(std::string_view variable);
// The values of a variable that varies whose sum of squared deviations is
// below the smallest normal double (or 0): its digits are lost.
InputError tooSmallToSquare(std::string_view variable);
// Whether a sum of squared deviations has lost its digits: below the
// smallest normal double, or 0 while the values vary.
bool squaresUnderflow(double squares, bool varies);

// "1 field", "3 fields": a count and its noun, plural when it is not 1.
std::string counted(std::size_t count, std::string_view noun);

}  // namespace predsel
