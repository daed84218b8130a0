// Shared by the robustness tests: the bundled examples, runs of a program
// behind a few shell commands that prepare its working folder (links,
// directories, a full or read-only file system, a file-size limit), and
// the clock masking of hitrankr's report.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "tests/harness/run_program.h"

namespace robustness {

using harness::example;

inline std::string quoted(const std::string& text) { return "'" + text + "'"; }

// `setup` runs in the working folder first, then `program` (its console the
// run's), then `after`; the run's status is the program's.  The shell word
// PROGRAM in `setup` stands for the program's command, for setups that must
// run it themselves (in a namespace of their own, for instance).
inline harness::RunResult runPrepared(const std::string& program, const std::string& setup, const std::string& input,
                                      const std::map<std::string, std::string>& files = {},
                                      const std::string& after = "") {
  harness::RunSpec spec;
  spec.program = "/bin/sh";
  std::string script = "PROGRAM=" + quoted(harness::binaryPath(program)) + "\n" + setup + "\n";
  if (setup.find("$PROGRAM") == std::string::npos) script += "\"$PROGRAM\"\nstatus=$?\n" + after + "\nexit $status\n";
  spec.arguments = {"-c", script};
  spec.input = input;
  spec.files = files;
  spec.timeoutSeconds = 60;
  return harness::runProgram(spec);
}

// The start of a shell command that runs the next word (a program) with
// the library of injected faults preloaded and `variables` (FAULT_LINK=EPERM
// and the like, see tests/harness/fault_injection.cpp) set.
inline std::string withFaults(const std::string& variables) {
  return "LD_PRELOAD=" + quoted(PREDSEL_FAULT_INJECTION) +
         " ASAN_OPTIONS=verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS} " + variables + " ";
}

// Mounting in a namespace of our own gives a file system of a chosen size
// without touching the machine's; a kernel that refuses exits with 77.
inline constexpr int noNamespace = 77;

// The start of a script line that runs the rest (a quoted sh -c script) in
// a user and mount namespace of its own, or exits with 77 where the system
// allows none (inside a container or a chroot).
inline constexpr const char* inOwnNamespace = "unshare -rm true 2>/dev/null || exit 77\nexec unshare -rm sh -c '";

// The program runs with the folder FULL/ a file system with `freeBytes`
// (a multiple of 4096) left; afterwards the files in FULL/ are copied into
// the working folder, so the run's files show what reached the disk.
inline harness::RunResult runOnSmallDisk(const std::string& program, int freeBytes, const std::string& input,
                                         const std::map<std::string, std::string>& files) {
  const std::string setup = "mkdir FULL\n" + std::string(inOwnNamespace) +
                            "mount -t tmpfs -o size=" + std::to_string(freeBytes + 4096) +
                            " tmpfs FULL || exit 77\n"
                            "head -c 4096 /dev/zero > FULL/filler\n"
                            "\"$0\"\nstatus=$?\n"
                            "rm FULL/filler\ncp FULL/* . 2>/dev/null\nexit $status' \"$PROGRAM\"";
  return runPrepared(program, setup, input, files);
}

// The program runs inside FULL/, a file system with `freeBytes` left, for
// programs that write where they run (hitrankr's listing); its input files
// are symbolic links to the working folder's, which take no space there.
// `prepare` (no single quotes) runs in FULL/ first; what it writes counts
// against `freeBytes`.
inline harness::RunResult runInsideSmallDisk(const std::string& program, int freeBytes, const std::string& input,
                                             const std::map<std::string, std::string>& files,
                                             const std::string& prepare = "") {
  std::string links;
  for (const auto& [name, bytes] : files) links += "ln -s ../" + name + " FULL/" + name + "\n";
  const std::string setup = "mkdir FULL\n" + std::string(inOwnNamespace) +
                            "mount -t tmpfs -o size=" + std::to_string(freeBytes + 4096) + " tmpfs FULL || exit 77\n" +
                            links + "(cd FULL && " + (prepare.empty() ? std::string("true") : prepare) + ")\n" +
                            "head -c 4096 /dev/zero > FULL/filler\n"
                            "cd FULL && \"$0\"\nstatus=$?\n"
                            "rm filler\nfor f in *; do [ -L \"$f\" ] || cp \"$f\" ..; done\nexit $status' \"$PROGRAM\"";
  return runPrepared(program, setup, input, files);
}

// "hh:mm:ss:cc" in place of the clock digits after BEGIN TIME and END TIME.
inline std::string maskClock(std::string text) {
  for (const std::string key : {"BEGIN TIME = ", "END   TIME = "}) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      const std::size_t start = at + key.size();
      if (start + 11 <= text.size()) text.replace(start, 11, "hh:mm:ss:cc");
    }
  }
  return text;
}

// The standard error of a run ended by a failure the library reports.
inline std::string report(const std::string& line, const std::string& message) {
  return "\r\nrun-time error " + line + "\r\n- " + message + "\r\n";
}

inline bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace robustness
