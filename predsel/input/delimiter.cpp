/*
 * Maps each Delimiter to its character and its report name, and a user's text back to a Delimiter.
 */
#include "predsel/input/delimiter.h"

#include "predsel/command_error.h"

namespace predsel {

char delimiterCharacter(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::comma: return ',';
    case Delimiter::semicolon: return ';';
    case Delimiter::tab: return '\t';
    case Delimiter::blanks: return ' ';
  }
  // Reached only by a value outside the enumeration, since the switch handles each enumerator.
  return ',';
}

std::string_view delimiterName(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::comma: return "comma";
    case Delimiter::semicolon: return "semicolon";
    case Delimiter::tab: return "tab";
    case Delimiter::blanks: return "blanks";
  }
  return "comma";
}

Delimiter delimiterFromName(std::string_view name) {
  if (name == "," || name == "comma") return Delimiter::comma;
  if (name == ";" || name == "semicolon") return Delimiter::semicolon;
  if (name == "\t" || name == "tab") return Delimiter::tab;
  // Blanks can be asked for only by this word: a single blank character ends in the usage error
  // below.
  if (name == "blanks") return Delimiter::blanks;
  throw CommandError::usage("unknown delimiter " + quoted(name) + " (use ',', ';', 'tab' or 'blanks')");
}

std::optional<Delimiter> delimiterAsked(std::string_view name) {
  // Empty text must be caught here, because delimiterFromName would throw on it.
  if (name.empty()) return std::nullopt;
  return delimiterFromName(name);
}

}  // namespace predsel
