// What the three program fuzzers share: the layout of an input, a private
// working folder emptied before every run, a run in-process through the
// testing console, and the verdict on how the run ended.
//
// An input is
//   line 1   the console mode: 'T' anywhere makes standard input and output
//            a terminal, otherwise both are redirected
//   then     the bytes the keyboard delivers, up to a line holding only %%
//   then     the bytes of the program's input file (its name is fixed by
//            each fuzzer; the seeds name it in their answers)
//
// Every file the program opens is confined to the working folder: opening
// a name that holds a slash fails as for a missing file (the link option
// --wrap=open routes the library's open calls here), so no input can read a
// device that never ends or create a report anywhere else.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "fmtio/testing.h"

extern "C" int __real_open(const char* path, int flags, ...);

extern "C" int __wrap_open(const char* path, int flags, ...) {
  int mode = 0;
  if (flags & O_CREAT) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, int);
    va_end(arguments);
  }
  if (std::strchr(path, '/') != nullptr) {
    errno = ENOENT;
    return -1;
  }
  return __real_open(path, flags, mode);
}

namespace program_fuzz {

struct Input {
  bool terminal = false;
  std::string keyboard;
  std::string file;
};

inline Input split(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  Input input;
  const std::size_t modeEnd = rest.find('\n');
  input.terminal = rest.substr(0, modeEnd).find('T') != std::string_view::npos;
  rest = modeEnd == std::string_view::npos ? std::string_view() : rest.substr(modeEnd + 1);
  std::size_t marker = rest.rfind("%%\n", 0) == 0 ? 0 : rest.find("\n%%\n");
  if (marker == std::string_view::npos) {
    input.keyboard.assign(rest);
    return input;
  }
  const std::size_t keyboardEnd = marker == 0 ? 0 : marker + 1;
  input.keyboard.assign(rest.substr(0, keyboardEnd));
  input.file.assign(rest.substr(keyboardEnd + 3));
  return input;
}

inline void emptyWorkingFolder();

// The private working folder, made once and entered; emptied before each
// run, and removed when the fuzzer exits.
inline void enterWorkingFolder(const char* program) {
  static std::string folder;
  if (!folder.empty()) return;
  std::string pattern = std::string("/tmp/predsel_") + program + "_fuzz_XXXXXX";
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) std::abort();
  folder = pattern;
  std::atexit([] {
    emptyWorkingFolder();
    if (chdir("/") == 0) rmdir(folder.c_str());
  });
}

inline void emptyWorkingFolder() {
  DIR* folder = opendir(".");
  if (!folder) std::abort();
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") unlink(name.c_str());
  }
  closedir(folder);
}

inline void putFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
}

// Every file in the working folder but the ones named, with its bytes.
inline std::map<std::string, std::string> writtenFiles(std::initializer_list<std::string> inputs) {
  std::map<std::string, std::string> files;
  DIR* folder = opendir(".");
  if (!folder) std::abort();
  while (dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isInput = false;
    for (const std::string& input : inputs) isInput = isInput || name == input;
    if (isInput) continue;
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  closedir(folder);
  return files;
}

struct Run {
  fmtio::testing::ConsoleCapture console;
  bool ended = false;  // the run ended (stop, program's own stop, run-time error)
  int exitStatus = -1;
};

// Runs `body` with the console of `input`; the end of the run is caught.
inline void runInProcess(const Input& input, Run& run, const std::function<void()>& body) {
  run.console.input = input.keyboard;
  run.console.inputIsTerminal = run.console.outputIsTerminal = input.terminal;
  fmtio::testing::install(run.console);
  try {
    body();
  } catch (const fmtio::testing::RunEnded& end) {
    run.ended = true;
    run.exitStatus = end.exitStatus;
  }
  fmtio::testing::uninstall();
}

[[noreturn]] inline void fail(const char* what, const Run& run) {
  std::fprintf(stderr, "\n*** %s (exit status %d)\n--- standard output:\n%s\n--- standard error:\n%s\n", what,
               run.exitStatus, run.console.output.c_str(), run.console.error.c_str());
  std::abort();
}

// The line of `text` holding position `at`.
inline std::string_view lineAround(std::string_view text, std::size_t at) {
  std::size_t first = text.rfind('\n', at);
  first = first == std::string_view::npos ? 0 : first + 1;
  std::size_t last = text.find('\n', at);
  return text.substr(first, last == std::string_view::npos ? std::string_view::npos : last - first);
}

// The labels of the lines a check passes over.
struct Exempt {
  std::initializer_list<std::string_view> echo;      // lines echoing what the user typed
  std::initializer_list<std::string_view> infinity;  // lines where an infinite value is the result
};

inline bool onLabelledLine(std::string_view line, std::initializer_list<std::string_view> labels) {
  for (std::string_view label : labels)
    if (line.find(label) != std::string_view::npos) return true;
  return false;
}

// True when a number field of `text` shows an undefined value (the texts the
// library writes for NaN and infinities) outside the exempt lines.
inline bool showsUndefinedNumber(std::string_view text, const Exempt& exempt) {
  for (std::string_view word : {"NaN", "Inf"}) {
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
      const std::string_view line = lineAround(text, at);
      if (onLabelledLine(line, exempt.echo)) continue;
      if (word == "Inf" && onLabelledLine(line, exempt.infinity)) continue;
      return true;
    }
  }
  return false;
}

// The library's rule for device names: the part of the name before its
// last period, three or four characters long, is the device's name in any
// letter case ("err", "ERR.RPT" and "Err.x" are the error device).
inline bool namesDevice(std::string_view name, std::string_view device) {
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  if (stem.size() != device.size()) return false;
  for (std::size_t k = 0; k < stem.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(stem[k])) != device[k]) return false;
  return true;
}

// What reportNameOf gives for a blank name: the library then asks for the
// name at the keyboard, and the answer may be any name, a device too.
inline constexpr std::string_view askedAtTheKeyboard = "?";

// The report file a lambdsel or allusets input names in columns 1-24 of its
// first record, with the blanks around it dropped as the OPEN drops them
// (and the end of the file read as the library reads it);
// askedAtTheKeyboard when they are blank.
inline std::string reportNameOf(std::string_view file) {
  // Ctrl-Z and NUL bytes at the very end of a file are not data.
  while (!file.empty() && (file.back() == '\0' || file.back() == '\x1a')) file.remove_suffix(1);
  std::string_view name = file.substr(0, file.find('\n'));
  name = name.substr(0, std::min(name.find('\r'), std::size_t{24}));
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string(askedAtTheKeyboard);
  return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
}

// True when `text` ends with one run-time error report of the library:
// "run-time error F" and four digits after a line end, then at most the
// statement's line and a message line, each ended by CR LF.  A report on
// the error device that merely shows such words, with more after them, is
// not one.
inline bool endsWithRunTimeErrorReport(std::string_view text, std::size_t& at) {
  at = text.rfind("\r\nrun-time error F");
  if (at == std::string_view::npos) return false;
  const std::string_view report = text.substr(at + 2);
  constexpr std::size_t digitsAt = std::string_view("run-time error F").size();
  if (report.size() < digitsAt + 6) return false;
  for (std::size_t k = digitsAt; k < digitsAt + 4; ++k)
    if (!std::isdigit(static_cast<unsigned char>(report[k]))) return false;
  std::size_t lineEnds = 0;
  for (std::size_t k = report.find("\r\n"); k != std::string_view::npos; k = report.find("\r\n", k + 2)) ++lineEnds;
  return lineEnds >= 1 && lineEnds <= 2 && report.substr(report.size() - 2) == "\r\n";
}

// How every run must end: a stop with status 0 and the stop message and
// nothing on standard error (unless the report went to the error device:
// then the report is there, and no run-time error report); or status 1
// with the library's run-time error report on standard error (after the
// report's bytes when it went there) or the program's own message on the
// console.  Never an undefined number shown as
// a result, on the console or in a file.
inline void judge(const Run& run, const std::map<std::string, std::string>& files, const Exempt& exempt = {},
                  std::string_view reportName = {}) {
  if (!run.ended) fail("the run returned instead of ending", run);
  // A report named for the error device writes its bytes to standard
  // error; a name asked at the keyboard may have been such a name.
  const bool reportOnError = namesDevice(reportName, "ERR") || reportName == askedAtTheKeyboard;
  std::size_t at = 0;
  const bool endsWithReport = endsWithRunTimeErrorReport(run.console.error, at);
  if (run.exitStatus == 0) {
    if (!run.console.error.empty() && !reportOnError) fail("status 0 with bytes on standard error", run);
    if (endsWithReport) fail("status 0 with a run-time error report", run);
    if (run.console.output.find("Stop - Program terminated.\r\n") == std::string::npos)
      fail("status 0 without the stop message", run);
  } else if (run.exitStatus == 1) {
    // After a report on the error device, the run-time error report
    // follows what the report had written there.
    const bool report = endsWithReport && (at == 0 || reportOnError);
    const bool ownMessage = run.console.output.find("***ERROR:") != std::string::npos;
    if (!report && !ownMessage) fail("status 1 without a report or a message", run);
  } else {
    fail("an exit status other than 0 and 1", run);
  }
  if (showsUndefinedNumber(run.console.output, exempt)) fail("an undefined number on the console", run);
  // A run-time error report names the files of the run, which may hold any
  // word; only a report that went to the error device is judged there.
  if (run.exitStatus == 0 && reportOnError && showsUndefinedNumber(run.console.error, exempt))
    fail("an undefined number in the report on standard error", run);
  for (const auto& [name, bytes] : files)
    if (showsUndefinedNumber(bytes, exempt)) fail(("an undefined number in " + name).c_str(), run);
}

}  // namespace program_fuzz
