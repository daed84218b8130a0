// Compiles arbitrary FORMAT texts, reads arbitrary records under them into
// arbitrary element lists (from a disk file and from the console), and
// writes arbitrary values under them (FORMAT-directed and list-directed).
//
// An input is three lines and a tail:
//   line 1  what to do, one letter per statement, in order: R read a disk
//           file, r read the console, W write a disk file, w write the
//           console, L and l the same list-directed; T makes the console a
//           terminal, Z opens the disk file with BLANK='ZERO'; P writes
//           each element alone to a disk file under the FORMAT, reads it
//           back under it and checks that the value read is the value
//           rounded as the FORMAT says (format_round_trip.h)
//   line 2  the FORMAT text
//   line 3  the element list: i 16-bit and j 32-bit integer, r 64-bit and
//           s 32-bit real, a 4-character, w 10-character and x empty text,
//           each optionally followed by a count digit
//   tail    the records to read (the file's or the keyboard's bytes), and
//           also the bytes the elements start with (so writes see any value);
//           for P, the numbers on its first line, separated by blanks, are
//           the values of the numeric elements in order (an element without
//           one keeps its bytes)
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fmtio/fmtio.h"
#include "fmtio/testing.h"
#include "format_round_trip.h"

namespace {

using namespace fmtio;

std::string_view line(std::string_view& rest) {
  std::size_t end = rest.find('\n');
  std::string_view first = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return first;
}

struct Elements {
  alignas(8) unsigned char storage[64 * 16];
  std::vector<IoItem> items;

  Elements(std::string_view kinds, std::string_view bytes) {
    std::memset(storage, ' ', sizeof storage);
    if (!bytes.empty())
      std::memcpy(storage, bytes.data(), bytes.size() < sizeof storage ? bytes.size() : sizeof storage);
    std::size_t used = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      int count = 1;
      if (i + 1 < kinds.size() && kinds[i + 1] >= '0' && kinds[i + 1] <= '9') count = kinds[i + 1] - '0';
      ItemKind kind;
      std::int32_t length;
      switch (kinds[i]) {
        case 'i': kind = ItemKind::integer16, length = 2; break;
        case 'j': kind = ItemKind::integer32, length = 4; break;
        case 'r': kind = ItemKind::real64, length = 8; break;
        case 's': kind = ItemKind::real32, length = 4; break;
        case 'a': kind = ItemKind::text, length = 4; break;
        case 'w': kind = ItemKind::text, length = 10; break;
        case 'x': kind = ItemKind::text, length = 0; break;
        default: continue;
      }
      const std::size_t size = static_cast<std::size_t>(length) * static_cast<std::size_t>(count);
      used = (used + 7) / 8 * 8;
      if (used + size > sizeof storage) break;
      items.push_back({kind, storage + used, count, length});
      used += size;
    }
  }
};

// The next number of `numbers` as the element's value, saturated to its
// range; nothing when the next word is not a number.
void setFromNumber(const IoItem& element, std::istringstream& numbers) {
  std::string word;
  if (!(numbers >> word)) return;
  char* end = nullptr;
  if (element.kind == ItemKind::real64 || element.kind == ItemKind::real32) {
    if (element.kind == ItemKind::real64) {
      const double value = std::strtod(word.c_str(), &end);
      if (*end == '\0') std::memcpy(element.address, &value, sizeof value);
    } else {
      const float value = std::strtof(word.c_str(), &end);
      if (*end == '\0') std::memcpy(element.address, &value, sizeof value);
    }
    return;
  }
  const long long value = std::strtoll(word.c_str(), &end, 10);
  if (*end != '\0') return;
  if (element.kind == ItemKind::integer16) {
    const auto small = static_cast<std::int16_t>(std::clamp<long long>(value, INT16_MIN, INT16_MAX));
    std::memcpy(element.address, &small, sizeof small);
  } else {
    const auto large = static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    std::memcpy(element.address, &large, sizeof large);
  }
}

// P: the numbers of the tail's first line become the values of the numeric
// elements, one each in order, and every element makes one round trip.
void checkRoundTrips(std::string_view format, const FormatSpec& spec, const Elements& elements, std::string_view tail) {
  format_round_trip::Descriptor descriptor;
  if (!format_round_trip::parse(format, descriptor)) return;
  std::istringstream numbers(std::string(tail.substr(0, tail.find('\n'))));
  for (const IoItem& item : elements.items) {
    auto* element = static_cast<unsigned char*>(item.address);
    for (std::int32_t k = 0; k < item.count; ++k, element += item.length) {
      const IoItem one{item.kind, element, 1, item.length};
      if (item.kind != ItemKind::text) setFromNumber(one, numbers);
      format_round_trip::check(format, spec, descriptor, one);
    }
  }
}

bool setUp() {
  // A private working folder for the disk files of every input.
  char folder[] = "/tmp/predsel_format_fuzz_XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = setUp();
  (void)ready;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view actions = line(rest);
  const std::string_view text = line(rest);
  const std::string_view kinds = line(rest);
  const bool terminal = actions.find('T') != std::string_view::npos;
  const bool blankZero = actions.find('Z') != std::string_view::npos;

  testing::ConsoleCapture capture;
  capture.input.assign(rest);
  capture.inputIsTerminal = capture.outputIsTerminal = terminal;
  testing::install(capture);
  const FormatSpec spec = FormatSpec::compile(text.data(), text.size());
  Elements elements(kinds, rest);
  const IoList items(elements.items);
  const IoOptions options{true, false};
  try {
    for (char action : actions) {
      switch (action) {
        case 'R':
          std::ofstream("IN.DAT", std::ios::binary | std::ios::trunc)
              .write(rest.data(), static_cast<long>(rest.size()));
          if (openUnit(5, "IN.DAT", "OLD", blankZero ? "ZERO" : "NULL", options) == 0) {
            RecordReader::read(5, spec, items, options);
            RecordReader::read(5, spec, items, options);
            closeUnit(5, options);
          }
          break;
        case 'r': RecordReader::read(starUnit, spec, items, options); break;
        case 'W':
        case 'L':
          if (openUnit(7, "OUT.DAT", "UNKNOWN", "NULL", options) == 0) {
            if (action == 'W')
              RecordWriter::write(7, spec, items, options);
            else
              RecordWriter::writeList(7, items, options);
            closeUnit(7, options);
          }
          break;
        case 'w': RecordWriter::write(starUnit, spec, items, options); break;
        case 'l': RecordWriter::writeList(starUnit, items, options); break;
        case 'P': checkRoundTrips(text, spec, elements, rest); break;
        default: break;
      }
    }
  } catch (const testing::RunEnded&) {
    // A failure the statement could not return; the fuzzer goes on.
  }
  testing::uninstall();
  return 0;
}
