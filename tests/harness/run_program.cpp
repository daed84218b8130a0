/*
 * Starts a program in a scratch folder, feeds its input, collects its output until the streams
 * close or the deadline passes, then reads back the files it left. runProgram picks between two
 * loops that share drain for reading and finish for reaping the child: the pipe loop writes input
 * as fast as the pipe takes it, the terminal loop types a line when the child is seen waiting for
 * one. Both fill the RunResult as they go, so a timed-out run keeps the output read so far.
 */
#include "tests/harness/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "tests/harness/scratch_folder.h"

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the caller's strings, which must outlive the execv call; the closing null
// ends the list as execv requires.
std::vector<char*> argv(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> v;
  v.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : arguments) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Returns whether the stream is still open. One read a call is enough, since the loops poll again
// for what is left.
bool drain(int fd, std::string& into) {
  char buffer[65536];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) {
    into.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  return false;  // end (or EIO on a pty master whose slave closed)
}

// True while the child sleeps in read() on its standard input.
bool blockedReadingInput(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The state letter follows the program name, which is in parentheses and may itself hold spaces
  // or ')', so the search is for the last one: in "12 (a) b) S 1" it leads to S.
  size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') return false;
  std::ifstream sys("/proc/" + std::to_string(pid) + "/syscall");
  std::string nr, fd;
  sys >> nr >> fd;
  // System call 0 is read on x86-64, and its first argument, the descriptor, is shown in
  // hexadecimal.
  return nr == "0" && fd == "0x0";
}

void finish(pid_t pid, RunResult& result) {
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal leaves exitStatus at -1; so does a timed-out one, even if it exited
  // by itself just before the kill.
  if (WIFEXITED(status) && !result.timedOut) result.exitStatus = WEXITSTATUS(status);
}

void runWithPipes(const RunSpec& spec, const std::string& path, const std::string& folder, RunResult& result) {
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);  // the program gets the disposition it would have
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // A child that kept in[1] would hold its own standard input open and never see the end of it.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(folder.c_str()) != 0) _exit(127);
    auto args = argv(path, spec.arguments);
    execv(path.c_str(), args.data());
    _exit(127);
  }
  close(in[0]);
  // With the parent's copies of the write ends open, the reads would never reach end of file.
  close(out[1]);
  close(err[1]);
  // A blocking write of a long input could deadlock with a child that is itself blocked writing
  // output nobody reads.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  int inFd = in[1];
  if (spec.input.empty()) {
    close(inFd);
    inFd = -1;
  }
  bool outOpen = true, errOpen = true;
  auto deadline = Clock::now() + std::chrono::seconds(spec.timeoutSeconds);
  while (outOpen || errOpen) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    poll(fds, inFd >= 0 ? 3 : 2, 100);
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) outOpen = drain(out[0], result.output);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) errOpen = drain(err[0], result.error);
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, spec.input.data() + written, spec.input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A failed write, such as EPIPE from a child that closed its input, counts as all written,
      // so the descriptor is closed below.
      if (n < 0 && errno != EAGAIN) written = spec.input.size();
      if (written >= spec.input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    if (Clock::now() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
  }
  if (inFd >= 0) close(inFd);
  close(out[0]);
  close(err[0]);
  finish(pid, result);
}

void runAtTerminal(const RunSpec& spec, const std::string& path, const std::string& folder, RunResult& result) {
  int err[2];
  if (pipe(err)) throw std::runtime_error("pipe failed");
  termios tio{};
  cfmakeraw(&tio);
  tio.c_lflag |= ICANON;  // typed lines, Ctrl-D for end of input
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  // tio starts zeroed, so the end-of-input character has to be set for the Ctrl-D sent below to
  // work.
  tio.c_cc[VEOF] = 4;
  winsize ws{};
  ws.ws_row = 50;
  ws.ws_col = 132;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, &tio, &ws);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    signal(SIGPIPE, SIG_DFL);
    if (!spec.errorAtTerminal) dup2(err[1], 2);
    close(err[0]);
    close(err[1]);
    if (chdir(folder.c_str()) != 0) _exit(127);
    auto args = argv(path, spec.arguments);
    execv(path.c_str(), args.data());
    _exit(127);
  }
  close(err[1]);
  fcntl(master, F_SETFL, O_NONBLOCK);
  size_t next = 0;  // next typed byte
  bool endSent = false;
  bool outOpen = true, errOpen = true;
  int blockedSamples = 0;
  auto deadline = Clock::now() + std::chrono::seconds(spec.timeoutSeconds);
  while (outOpen || errOpen) {
    pollfd fds[2] = {{master, POLLIN, 0}, {err[0], POLLIN, 0}};
    // The wait is short because the loop also samples the child's state, which raises no poll
    // event.
    poll(fds, 2, 2);
    if (outOpen && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) outOpen = drain(master, result.output);
    if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) errOpen = drain(err[0], result.error);
    if (outOpen && blockedReadingInput(pid)) {
      // Three samples in a row are needed, so that a read about to return with the last line is
      // not taken for a wait for the next.
      if (++blockedSamples >= 3) {
        blockedSamples = 0;
        if (next < spec.input.size()) {
          // One line a turn, its end included: for "4\n0\n" the first turn sends bytes 0 and 1,
          // the second bytes 2 and 3.
          size_t end = spec.input.find('\n', next);
          end = end == std::string::npos ? spec.input.size() : end + 1;
          if (write(master, spec.input.data() + next, end - next) > 0) next = end;
        } else if (spec.endOfInputAfterLines && !endSent) {
          char eot = 4;
          if (write(master, &eot, 1) == 1) endSent = true;
        }
      }
    } else {
      blockedSamples = 0;
    }
    if (Clock::now() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
  }
  close(master);
  close(err[0]);
  finish(pid, result);
}

}  // namespace

std::string sourcePath(std::string_view relative) {
  return std::string(PREDSEL_SOURCE_DIR) + "/" + std::string(relative);
}

// A name with a slash is used as it stands; a relative one is resolved after the child's chdir,
// thus from the scratch folder.
std::string binaryPath(std::string_view program) {
  if (program.find('/') != std::string_view::npos) return std::string(program);
  return std::string(PREDSEL_BIN_DIR) + "/" + std::string(program);
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  // "a\r\nb\n" gives a and b: the final line end adds no empty line.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string example(const std::string& name) { return readFile(sourcePath("examples/" + name)); }

bool fileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

RunResult runProgram(const RunSpec& spec) {
  // A program that ends before it has read all its input closes the pipe
  // the answers are written to: that write fails with EPIPE, which is
  // handled, instead of killing the test.
  signal(SIGPIPE, SIG_IGN);
  const ScratchFolder folder("predsel-run");
  for (const auto& [name, bytes] : spec.files) folder.put(name, bytes);
  std::string path = binaryPath(spec.program);
  RunResult result;
  if (spec.mode == ConsoleMode::pipes)
    runWithPipes(spec, path, folder.path(), result);
  else
    runAtTerminal(spec, path, folder.path(), result);
  result.files = folder.regularFiles();
  return result;
}

namespace {

std::string shownBytes(std::string_view bytes, bool breakLines) {
  std::string s;
  // c is unsigned, so bytes from 128 up fail the test for control bytes and pass unchanged, which
  // keeps UTF-8 text readable.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r': s += "<CR>"; break;
      case '\n': s += breakLines ? "<LF>\n" : "<LF>"; break;
      case '\f': s += "<FF>"; break;
      case '\b': s += "<BS>"; break;
      default:
        if (c < 32 || c == 127) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "<%02X>", c);
          s += hex;
        } else {
          s += static_cast<char>(c);
        }
    }
  }
  return s;
}

}  // namespace

std::string visible(std::string_view bytes) { return shownBytes(bytes, true); }

std::string visibleInLine(std::string_view bytes) { return shownBytes(bytes, false); }

RunResult runWithFiles(std::string_view program, std::vector<std::string> arguments,
                       std::map<std::string, std::string> files) {
  RunSpec spec;
  spec.program = std::string(program);
  spec.arguments = std::move(arguments);
  spec.files = std::move(files);
  return runProgram(spec);
}

RunResult runAnswering(std::string_view program, std::string answers, std::map<std::string, std::string> files) {
  RunSpec spec;
  spec.program = std::string(program);
  spec.input = std::move(answers);
  spec.files = std::move(files);
  return runProgram(spec);
}

std::string shellWord(std::string_view text) {
  std::string word = "'";
  // Inside single quotes sh has no escape, so a quote closes the word, adds \' and reopens it:
  // it's becomes 'it'\''s'.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string fileLeft(const RunResult& result, const std::string& name) {
  // An empty file gives the same result as a missing one; look in result.files to tell them apart.
  const auto found = result.files.find(name);
  return found == result.files.end() ? std::string() : found->second;
}

}  // namespace harness
