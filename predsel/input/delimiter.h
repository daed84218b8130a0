// What separates the fields of a record: one of the usual characters, or
// runs of blanks.
#pragma once

#include <optional>
#include <string_view>

namespace predsel {

enum class Delimiter {
  comma,
  semicolon,
  tab,
  // Fields separated by runs of blanks and tabs; blanks at either end of a
  // line are no separators.  A field can be quoted to hold blanks, and an
  // empty field can only be written as "".
  blanks,
};

// The character libcsv splits on (a blank for `blanks`).
char delimiterCharacter(Delimiter delimiter);

// "comma", "semicolon", "tab" or "blanks", for reports.
std::string_view delimiterName(Delimiter delimiter);

// The delimiter a user names: `,` or `comma`, `;` or `semicolon`, `tab` (or a
// tab character), `blanks`.  Anything else is a usage error.
Delimiter delimiterFromName(std::string_view name);

// --delimiter as given: none when empty, for the reader to detect.
std::optional<Delimiter> delimiterAsked(std::string_view name);

}  // namespace predsel
