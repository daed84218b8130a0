/*
 * Finds each time label and overwrites the eleven characters after it when they have the shape of
 * a clock.
 */
#include "tests/harness/clock_mask.h"

#include <cctype>

namespace harness {
namespace {

bool isClock(const std::string& text, std::size_t start) {
  if (start + 11 > text.size()) return false;
  for (std::size_t k = 0; k < 11; ++k) {
    const char c = text[start + k];
    // Offsets 2, 5 and 8 hold the colons: " 9:05:07:31" passes, "9:05:07:31 " does not.
    if (k % 3 == 2 ? c != ':' : c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string maskClock(std::string text) {
  for (const std::string key : {"BEGIN TIME = ", "END   TIME = "}) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const std::size_t start = at + key.size();
      // The mask is eleven characters too, so nothing after it moves.
      if (isClock(text, start)) text.replace(start, 11, "hh:mm:ss:cc");
    }
  }
  return text;
}

}  // namespace harness
