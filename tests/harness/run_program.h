// Runs a built program the way a user does: arguments, bytes on standard
// input (through a pipe, or typed line by line at a pseudo-terminal), a fresh
// working folder holding the input files; returns what it wrote.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

enum class ConsoleMode {
  pipes,     // standard input, output and error are pipes
  terminal,  // standard input and output are a pseudo-terminal (no echo, raw output); error is a pipe
};

struct RunSpec {
  std::string program;  // a program of this project ("hitrankr") or a path
  std::vector<std::string> arguments;
  std::string input;                         // pipes: the bytes of standard input; terminal: lines typed one at a time
  std::map<std::string, std::string> files;  // placed in the working folder before the run
  ConsoleMode mode = ConsoleMode::pipes;
  int timeoutSeconds = 120;
  // terminal mode: after the typed lines, end of input (Ctrl-D) when the program reads again
  bool endOfInputAfterLines = true;
  // terminal mode: standard error is the terminal too (what it writes is in `output`)
  bool errorAtTerminal = false;
};

struct RunResult {
  std::string output;   // standard output (terminal: everything the program wrote to the terminal)
  std::string error;    // standard error
  int exitStatus = -1;  // -1 when killed by a signal or the timeout
  bool timedOut = false;
  std::map<std::string, std::string> files;  // every regular file in the folder after the run
};

RunResult runProgram(const RunSpec& spec);

// The program run with these arguments and files, standard input empty.
RunResult runWithFiles(std::string_view program, std::vector<std::string> arguments,
                       std::map<std::string, std::string> files);

// The program run with `answers` on standard input (through a pipe) and
// these files, without arguments.
RunResult runAnswering(std::string_view program, std::string answers, std::map<std::string, std::string> files);

// A file the run left in its folder, or "" when it left none of that name.
std::string fileLeft(const RunResult& result, const std::string& name);

std::string binaryPath(std::string_view program);
std::string shellWord(std::string_view text);       // `text` quoted for sh, whatever it holds
std::string sourcePath(std::string_view relative);  // a path below the source tree
std::string example(const std::string& name);       // a file of the bundled examples/
std::string readFile(const std::string& path);
// The lines of a text, without their ends (LF or CR LF).
std::vector<std::string> lines(std::string_view text);
bool fileExists(const std::string& path);

// Visible form of bytes for failure messages: CR, LF, FF, BS and other
// control bytes as <CR>, <LF>, ... , with a line break after each LF.
std::string visible(std::string_view bytes);
// The same on one line, for a test's own name of a case and for texts
// compared in one piece.
std::string visibleInLine(std::string_view bytes);

}  // namespace harness
