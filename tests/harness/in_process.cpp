/*
 * Brackets a run between fmtio's testing install and uninstall; finished_ keeps the pair balanced,
 * whether finish, restart or the destructor ends it.
 */
#include "tests/harness/in_process.h"

#include <utility>

namespace harness {

InProcess::InProcess(std::string input, std::vector<std::string> arguments, ConsoleMode mode) {
  install(std::move(input), mode, std::move(arguments));
}

InProcess::~InProcess() { finish(); }

void InProcess::install(std::string input, ConsoleMode mode, std::vector<std::string> arguments) {
  // Starts from an empty capture, so a restart discards what the earlier run wrote.
  capture = {};
  capture.input = std::move(input);
  capture.inputIsTerminal = capture.outputIsTerminal = mode == ConsoleMode::terminal;
  fmtio::testing::install(capture, std::move(arguments));
  finished_ = false;
}

bool InProcess::run(const std::function<void()>& body) {
  try {
    // A body that returns normally leaves exitStatus as it was; other exceptions pass through to
    // the caller.
    body();
  } catch (const fmtio::testing::RunEnded& end) {
    exitStatus = end.exitStatus;
    return true;
  }
  return false;
}

void InProcess::finish() {
  if (finished_) return;
  finished_ = true;
  fmtio::testing::uninstall();
}

void InProcess::restart(std::string input, ConsoleMode mode, std::vector<std::string> arguments) {
  finish();
  install(std::move(input), mode, std::move(arguments));
}

}  // namespace harness
