/*
 * Swaps the console's standard streams for a ConsoleCapture, so a run reads its keyboard input
 * from a string and leaves its output in others. install must route the streams before
 * resetLibrary, which asks them whether they are terminals. The capture is held by pointer, not
 * copied.
 */
#include "fmtio/testing.h"

#include <algorithm>
#include <cstring>

#include "fmtio/units.h"

namespace fmtio::testing {

namespace {

// The console's bytes in memory; a terminal keyboard gives one line per read.
class MemoryStreams final : public detail::StandardStreams {
 public:
  ConsoleCapture* capture = nullptr;
  std::size_t position = 0;

  long readInput(char* buffer, std::size_t capacity) override {
    const std::string& in = capture->input;
    if (position >= in.size()) return 0;
    std::size_t n = std::min(capacity, in.size() - position);
    if (capture->inputIsTerminal) {
      // A terminal read stops just after the line feed: "AB\nCD" gives 3 bytes, then 2.
      std::size_t lf = in.find('\n', position);
      if (lf != std::string::npos) n = std::min(n, lf - position + 1);
    }
    std::memcpy(buffer, in.data() + position, n);
    position += n;
    return static_cast<long>(n);
  }
  bool writeBytes(int stream, const char* bytes, std::size_t count) override {
    (stream == 2 ? capture->error : capture->output).append(bytes, count);
    return true;
  }
  bool isTerminal(int stream) override { return stream == 0 ? capture->inputIsTerminal : capture->outputIsTerminal; }
};

MemoryStreams memory;

}  // namespace

void install(ConsoleCapture& capture, std::vector<std::string> arguments) {
  memory.capture = &capture;
  memory.position = 0;
  detail::discardStreamBuffers();
  detail::useStreams(&memory);
  detail::resetLibrary(std::move(arguments), true);
  detail::library().testMode = true;
}

void uninstall() {
  // Closing comes before the streams are switched back, so output still buffered reaches the
  // capture.
  detail::closeEverything();
  detail::useStreams(nullptr);
  detail::library().testMode = false;
  detail::resetLibrary({}, true);
}

}  // namespace fmtio::testing
