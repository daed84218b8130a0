// --help and --version write to standard output and nothing else; when
// standard output refuses the bytes (a full disk behind a redirection) the
// program says so and fails, so that `hitrankr --help > FILE` never leaves a
// cut-off text behind an exit status of 0.  (What the texts say is fixed by
// the case folders <program>/help and <program>/version.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/harness/run_program.h"

namespace {

struct Outcome {
  int exitStatus = -1;
  std::string error;
};

// Runs `program argument` with standard output on /dev/full and standard
// error through a pipe.
Outcome runIntoFullDisk(const std::string& program, const std::string& argument) {
  int errorPipe[2];
  if (pipe(errorPipe) != 0) return {};
  const std::string path = harness::binaryPath(program);
  pid_t pid = fork();
  if (pid == 0) {
    int full = open("/dev/full", O_WRONLY);
    if (full < 0) _exit(126);
    dup2(full, 1);
    dup2(errorPipe[1], 2);
    close(errorPipe[0]);
    execl(path.c_str(), path.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(errorPipe[1]);
  Outcome outcome;
  char buffer[256];
  for (ssize_t n; (n = read(errorPipe[0], buffer, sizeof buffer)) > 0;) outcome.error.append(buffer, n);
  close(errorPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
  return outcome;
}

TEST(HelpAndVersion, FailWhenStandardOutputRefusesTheText) {
  for (const char* program : {"hitrankr", "lambdsel", "allusets"}) {
    for (const char* argument : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(program) + " " + argument);
      Outcome outcome = runIntoFullDisk(program, argument);
      EXPECT_EQ(1, outcome.exitStatus);
      EXPECT_EQ(std::string(program) + ": cannot write to standard output: No space left on device\n", outcome.error);
    }
  }
}

}  // namespace
