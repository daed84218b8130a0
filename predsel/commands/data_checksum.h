// A checksum of the records a rule was fitted to, so that a stored rule
// says which data it came from whatever the file looked like: the SHA-256
// of the records used written as CSV (a header of the group column and
// the predictors, then each record's group and its values in the shortest
// form that reads back the same, in file order, every line ending in LF).
#pragma once

#include <string>

#include "predsel/input/grouped_data.h"

namespace predsel {

// How the checksum is made, in words, for the files that hold one.
extern const char* const dataChecksumMethod;

// The text the checksum is taken of.
std::string checksummedText(const GroupedData& data);

// Its SHA-256, 64 lower-case hexadecimal digits.
std::string dataChecksum(const GroupedData& data);

// The SHA-256 of any bytes, in the same form.
std::string sha256Hex(const std::string& bytes);

}  // namespace predsel
