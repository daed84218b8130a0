// Shared by the robustness tests: the bundled examples, hitrankr's answers
// for the iris flowers, lambdsel's input from matrices, runs of a program
// behind a few shell commands that prepare its working folder (links,
// directories, a full or read-only file system, a file-size limit).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/answers.h"
#include "tests/harness/clock_mask.h"
#include "tests/harness/run_program.h"

namespace robustness {

using harness::example;
using harness::maskClock;

// hitrankr's answers for the iris flowers: four predictors, none forced,
// groups 1 and 2, the ten best subsets and three a size, -9 for missing,
// the data in `dataFile` under (4F5.1,F3.0), equal priors.
inline std::string irisAnswers(const std::string& dataFile = "IRISVV.DAT") {
  return harness::answers({"4", "0", "1", "2", "10", "3", "-9", dataFile, "(4F5.1,F3.0)", "0"});
}

// `setup` runs in the working folder first, then `program` (its console the
// run's), then `after`; the run's status is the program's.  The shell word
// PROGRAM in `setup` stands for the program's command, for setups that must
// run it themselves (in a namespace of their own, for instance).
inline harness::RunResult runPrepared(const std::string& program, const std::string& setup, const std::string& input,
                                      const std::map<std::string, std::string>& files = {},
                                      const std::string& after = "") {
  harness::RunSpec spec;
  spec.program = "/bin/sh";
  std::string script = "PROGRAM=" + harness::shellWord(harness::binaryPath(program)) + "\n" + setup + "\n";
  if (setup.find("$PROGRAM") == std::string::npos) script += "\"$PROGRAM\"\nstatus=$?\n" + after + "\nexit $status\n";
  spec.arguments = {"-c", script};
  spec.input = input;
  spec.files = files;
  spec.timeoutSeconds = 60;
  return harness::runProgram(spec);
}

// lambdsel's input: `head` (the report name, the parameter record, the title
// and the FORMAT, each with its line end), then E and H of n variables row by
// row, each element printed by the printf conversion `field`, at most
// `perRecord` elements a record (a longer row goes on in the next record).
inline std::string selectionFile(const std::string& head, int n, const std::vector<double>& e,
                                 const std::vector<double>& h, const char* field, int perRecord = 20) {
  std::string text = head;
  for (const std::vector<double>* m : {&e, &h})
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        char element[40];
        std::snprintf(element, sizeof element, field, (*m)[static_cast<std::size_t>(i * n + j)]);
        text += element;
        if (j % perRecord == perRecord - 1 && j + 1 < n) text += "\n";
      }
      text += "\n";
    }
  return text;
}

// The start of a shell command that runs the next word (a program) with
// the library of injected faults preloaded and `variables` (FAULT_LINK=EPERM
// and the like, see tests/harness/fault_injection.cpp) set.
inline std::string withFaults(const std::string& variables) {
  return "LD_PRELOAD=" + harness::shellWord(PREDSEL_FAULT_INJECTION) +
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

// The standard error of a run ended by a failure the library reports.
inline std::string report(const std::string& line, const std::string& message) {
  return "\r\nrun-time error " + line + "\r\n- " + message + "\r\n";
}

inline bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace robustness
