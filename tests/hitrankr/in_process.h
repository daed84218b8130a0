// Runs a piece of hitrankr inside the test process: the console comes from
// and goes to memory, the working folder is a fresh temporary one, and the
// end of the run is caught instead of ending the process.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fmtio/testing.h"

namespace hitrankr::testing {

class InProcess {
 public:
  explicit InProcess(std::string input, std::vector<std::string> arguments = {}) {
    char pattern[] = "/tmp/hitrankr-unit-XXXXXX";
    folder_ = mkdtemp(pattern);
    char here[PATH_MAX];
    previous_ = getcwd(here, sizeof here);
    EXPECT_EQ(chdir(folder_.c_str()), 0);
    capture.input = std::move(input);
    fmtio::testing::install(capture, std::move(arguments));
  }
  ~InProcess() {
    finish();
    EXPECT_EQ(chdir(previous_.c_str()), 0);
    std::string command = "rm -rf '" + folder_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  InProcess(const InProcess&) = delete;
  InProcess& operator=(const InProcess&) = delete;

  // Runs `body`; true when it ended the run (the exit status is kept).
  bool run(const std::function<void()>& body) {
    try {
      body();
    } catch (const fmtio::testing::RunEnded& e) {
      exitStatus = e.exitStatus;
      return true;
    }
    return false;
  }

  // Closes every unit as a program end does (the console's open line is
  // ended) and hands the console back; the captured output is then complete.
  void finish() {
    if (finished_) return;
    finished_ = true;
    fmtio::testing::uninstall();
  }

  void putFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(folder_ + "/" + name, std::ios::binary);
    out << bytes;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

  fmtio::testing::ConsoleCapture capture;
  int exitStatus = -1;

 private:
  std::string folder_;
  std::string previous_;
  bool finished_ = false;
};

inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The clock digits after BEGIN TIME and END TIME become hh:mm:ss:cc.
inline std::string maskClock(std::string text) {
  for (const char* label : {"BEGIN TIME = ", "END   TIME = "}) {
    const std::string l = label;
    for (auto at = text.find(l); at != std::string::npos; at = text.find(l, at + 1))
      if (at + l.size() + 11 <= text.size()) text.replace(at + l.size(), 11, "hh:mm:ss:cc");
  }
  return text;
}

}  // namespace hitrankr::testing
