// The compiled form of a FORMAT text.  Compiling never fails: a faulty text
// yields a FormatSpec carrying an error mark that fails the first statement
// whose walk reaches it.  Immutable once compiled; share it freely.
#pragma once

#include <cstddef>
#include <string_view>

namespace fmtio {

class FormatSpec {
 public:
  static FormatSpec compile(const char* text, std::size_t length);
  static FormatSpec compile(std::string_view text) { return compile(text.data(), text.size()); }

  // (The representation below belongs to the format compiler.)
};

}  // namespace fmtio
