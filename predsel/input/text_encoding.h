// Whether the bytes of an input are text predsel can read: UTF-8 (or
// ASCII) with LF or CR LF line ends.  UTF-16 and UTF-32 text, and lines
// that end in CR alone, would otherwise be read as one long line of odd
// names; they are refused with a message that says what the file is.
#pragma once

#include <string_view>

namespace predsel {

// A CommandError (failed) for text in another encoding or with CR-only
// line ends; `text` is without its UTF-8 byte order mark.
void checkTextEncoding(std::string_view text, std::string_view source);

}  // namespace predsel
