// The bytes of an input file, or of standard input for the path "-", and the
// name messages give it.
#pragma once

#include <cstddef>
#include <string>

namespace predsel {

struct SourceText {
  std::string name;   // the path as given; "<stdin>" for "-"
  std::string bytes;  // the whole content
};

// The longest line an input may hold: far beyond any real record (a
// thousand columns of numbers take tens of kilobytes).
inline constexpr std::size_t longestLine = std::size_t{64} << 20;

// The name messages give a path: itself, or "<stdin>" for "-".
std::string sourceName(const std::string& path);

// Reads all of `path`, opened read-only.  A file that cannot be opened or
// read, or that holds a line longer than longestLine, is a CommandError
// (data).
SourceText readSource(const std::string& path);

}  // namespace predsel
