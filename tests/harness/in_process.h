// Runs a piece of fmtio or of a classic program inside the test process: the
// console comes from and goes to memory, the working folder is a fresh
// scratch folder, and the end of the run is caught instead of ending the
// process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fmtio/testing.h"
#include "tests/harness/run_program.h"
#include "tests/harness/scratch_folder.h"

namespace harness {

class InProcess {
 public:
  // The keyboard delivers `input`; the program's arguments are `arguments`;
  // at a terminal both standard input and standard output are one.
  explicit InProcess(std::string input = "", std::vector<std::string> arguments = {},
                     ConsoleMode mode = ConsoleMode::pipes);
  ~InProcess();
  InProcess(const InProcess&) = delete;
  InProcess& operator=(const InProcess&) = delete;

  // Runs `body`; true when it ended the run (the exit status is kept).
  bool run(const std::function<void()>& body);

  // Closes every unit as a program end does (the console's open line is
  // ended) and hands the console back; the captured output is then complete.
  void finish();

  // A fresh library and console in the same folder, as for another run.
  void restart(std::string input, ConsoleMode mode = ConsoleMode::pipes, std::vector<std::string> arguments = {});

  void putFile(const std::string& name, const std::string& bytes) const { folder_.put(name, bytes); }
  std::string file(const std::string& name) const { return folder_.read(name); }
  std::string path(const std::string& name) const { return folder_.path(name); }

  fmtio::testing::ConsoleCapture capture;
  int exitStatus = -1;

 private:
  void install(std::string input, ConsoleMode mode, std::vector<std::string> arguments);

  ScratchFolder folder_{"predsel-in-process"};
  WorkingFolder inside_{folder_.path()};
  bool finished_ = false;
};

}  // namespace harness
