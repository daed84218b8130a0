/*
 * Refuses input whose encoding or line ends would spoil the parse, judging by its raw bytes. Byte
 * order marks are tried first, then the share of NUL bytes, then the line ends, and the first
 * match throws.
 */
#include "predsel/input/text_encoding.h"

#include <algorithm>
#include <string>

#include "predsel/command_error.h"

namespace predsel {

namespace {

// The encoding a byte order mark at the start stands for, or none.
const char* markedEncoding(std::string_view text) {
  // Tested before UTF-16 because this mark begins with the same FF FE; the explicit length keeps
  // the NULs, which would end a plain literal.
  if (text.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return "UTF-32 (little-endian)";
  if (text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return "UTF-32 (big-endian)";
  if (text.starts_with("\xFF\xFE")) return "UTF-16 (little-endian)";
  if (text.starts_with("\xFE\xFF")) return "UTF-16 (big-endian)";
  return nullptr;
}

// UTF-16 without a mark: the ASCII of its first line has a NUL byte beside
// every character.
bool looksLikeUtf16(std::string_view text) {
  const std::string_view start = text.substr(0, 256);
  if (start.size() < 4) return false;
  const auto nuls = static_cast<std::size_t>(std::count(start.begin(), start.end(), '\0'));
  // A third is enough: among 256 bytes, 86 NULs match and 85 do not.
  return nuls * 3 >= start.size();
}

}  // namespace

void checkTextEncoding(std::string_view text, std::string_view source) {
  const std::string name(source);
  if (const char* encoding = markedEncoding(text))
    throw CommandError::failed(name + ": the file is " + encoding + " text; save it as UTF-8 and run again");
  if (looksLikeUtf16(text))
    throw CommandError::failed(name +
                               ": the file has a NUL byte beside its characters, as UTF-16 text does; save it as "
                               "UTF-8 and run again");
  if (text.find('\n') == std::string_view::npos) {
    const std::size_t cr = text.find('\r');
    // A lone CR as the very last byte passes, since no second line follows it.
    if (cr != std::string_view::npos && cr + 1 < text.size())
      throw CommandError::failed(name +
                                 ": the lines end in CR alone (no LF); save the file with LF or CR LF line ends "
                                 "and run again");
  }
}

}  // namespace predsel
