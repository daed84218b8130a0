// Why a predsel command failed: a message meant for the user, and whether the
// command line asks for something that cannot be (usage) or the run could not
// be done as asked (failed: data that cannot be used, a file that cannot be
// written, a picture that cannot be drawn).  program writes
// `predsel: <message>` on standard error and exits with exitStatus(); the
// layers that throw it write nothing themselves.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace predsel {

enum class CommandErrorKind {
  failed,  // the data, a file or a picture: exit status 1
  usage,   // the command asks for something the input does not have: exit status 2
};

class CommandError : public std::runtime_error {
 public:
  CommandError(CommandErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind), message_(message) {}

  static CommandError failed(const std::string& message) { return {CommandErrorKind::failed, message}; }
  static CommandError usage(const std::string& message) { return {CommandErrorKind::usage, message}; }

  CommandErrorKind kind() const { return kind_; }
  int exitStatus() const { return kind_ == CommandErrorKind::usage ? 2 : 1; }
  // The whole message, NUL bytes from the data included (what() ends at
  // the first of them).
  const std::string& message() const { return message_; }

 private:
  CommandErrorKind kind_;
  std::string message_;
};

// "wdbc.csv:17", the prefix of a message about one line of an input.
std::string placeOf(std::string_view source, std::size_t line);

// A name or value from the input as a message shows it: its first 64 bytes
// and "..." when it is longer, so that one line of a message stays readable
// whatever the data hold.
std::string shown(std::string_view text);

// shown(text) in single quotes, as messages show names and values.
std::string quoted(std::string_view text);

// Text from the input as the text report shows it: control characters,
// which would move the cursor, clear the screen or retitle the window of a
// terminal, are shown as \n, \r, \t and \xNN (\u0080 to \u009f for the
// control characters of UTF-8), the rest as it is.
std::string printable(std::string_view text);

// The data error of a variable whose sum of squares is beyond the range of
// 64-bit numbers.
CommandError tooLargeToSquare(std::string_view variable);
// The values of a variable that varies whose sum of squared deviations is
// below the smallest normal double (or 0): its digits are lost.
CommandError tooSmallToSquare(std::string_view variable);
// Whether a sum of squared deviations has lost its digits: below the
// smallest normal double, or 0 while the values vary.
bool squaresUnderflow(double squares, bool varies);

// "1 field", "3 fields": a count and its noun, plural when it is not 1.
std::string counted(std::size_t count, std::string_view noun);

}  // namespace predsel
