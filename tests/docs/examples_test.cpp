// Every example in the manual (README.md and docs/*.md) is what the programs
// do now.  An example is a fenced block with a marker on the line before it:
//
//   <!-- example: session FOLDER -->
//     The block is a console session: each line "$ COMMAND" is run, and the
//     lines up to the next "$ " line are what it prints.  The commands run one
//     after another in one shell, in a scratch copy of FOLDER (a folder of
//     the source tree, "examples" for instance), with the built programs
//     first on the PATH, standard error shown with standard output, and
//     standard input empty unless a command redirects it.
//   <!-- example: PROGRAM/CASE stdout -->     (or stderr, or file NAME)
//     The block is that output of the end-to-end case folder
//     tests/e2e/PROGRAM/CASE, run as its test runs it (through pipes).
//
//   <!-- example: python FOLDER -->          (or r FOLDER)
//     The block is a Python (R) script, run in a scratch copy of FOLDER with
//     the built module (package) found first; it must run to its end
//     without an error, its own checks (assert, stopifnot) saying what it
//     shows.  Where the module (package) is not built, the example is
//     skipped: PREDSEL_PYTHON and PREDSEL_PYTHONPATH (PREDSEL_R_LIBRARY)
//     say where they are.
//
// Either session or case marker may end in "excerpt": the block's lines then appear in the
// output (in a session: in each command's output) one after another, and a
// line "..." stands for any number of lines.
//
// The comparison is what a terminal shows: CR LF ends a line, a lone CR goes
// back to the start of the line (a progress line shows its last value),
// blanks at the ends of lines and empty lines at the end of an output are
// not shown, and clock digits are masked as in the case folders.  A fenced
// block that begins with "$ " must have a marker, so that no session shown
// escapes the check.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/case_folder.h"
#include "tests/harness/clock_mask.h"
#include "tests/harness/run_program.h"
#include "tests/harness/scratch_folder.h"

namespace {

using Lines = std::vector<std::string>;

// One marked block of a page, or a fault in the page's markup (`fault`).
struct Example {
  std::string page;  // relative to the source tree
  int line = 0;      // of the marker
  std::string marker;
  Lines block;
  std::string fault;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.page << ":" << e.line; }

std::string trimmed(std::string s) {
  size_t a = s.find_first_not_of(' ');
  size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

std::vector<std::string> manualPages() {
  std::vector<std::string> pages{"README.md"};
  for (const auto& name : harness::folderEntries(harness::sourcePath("docs"), false))
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".md") == 0) pages.push_back("docs/" + name);
  return pages;
}

Lines pageLines(const std::string& page) {
  Lines lines;
  std::istringstream in(harness::readFile(harness::sourcePath(page)));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The markers of a page, each with the fenced block after it; unmarked
// sessions and markers without a block come back as faults.
std::vector<Example> examplesOf(const std::string& page) {
  const std::string open = "<!-- example:", close = "-->";
  std::vector<Example> examples;
  Lines lines = pageLines(page);
  std::string pendingMarker;
  int pendingLine = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trimmed(lines[i]);
    const int number = static_cast<int>(i) + 1;
    if (startsWith(line, open)) {
      if (line.size() < open.size() + close.size() || line.compare(line.size() - close.size(), close.size(), close)) {
        examples.push_back({page, number, line, {}, "a marker must stand on one line and end in -->"});
        continue;
      }
      pendingMarker = trimmed(line.substr(open.size(), line.size() - open.size() - close.size()));
      pendingLine = number;
      if (pendingMarker.empty()) examples.push_back({page, number, line, {}, "the marker names no run"});
      continue;
    }
    if (!startsWith(line, "```")) {
      if (!pendingMarker.empty() && !line.empty()) {
        examples.push_back({page, pendingLine, pendingMarker, {}, "the marker is not followed by a fenced block"});
        pendingMarker.clear();
      }
      continue;
    }
    Lines block;
    size_t j = i + 1;
    for (; j < lines.size() && !startsWith(trimmed(lines[j]), "```"); ++j) block.push_back(lines[j]);
    if (!pendingMarker.empty())
      examples.push_back({page, pendingLine, pendingMarker, block, ""});
    else if (!block.empty() && startsWith(block.front(), "$ "))
      examples.push_back({page, number, "", block, "a console session without an example marker"});
    pendingMarker.clear();
    i = j;
  }
  if (!pendingMarker.empty())
    examples.push_back({page, pendingLine, pendingMarker, {}, "the marker is not followed by a fenced block"});
  return examples;
}

// The pages of the manual, or the one page PREDSEL_MANUAL_PAGE names (ctest
// runs each page as a test of its own).
std::vector<Example> allExamples() {
  std::vector<Example> all;
  const char* only = std::getenv("PREDSEL_MANUAL_PAGE");
  for (const auto& page : only ? std::vector<std::string>{only} : manualPages())
    for (auto& e : examplesOf(page)) all.push_back(std::move(e));
  return all;
}

// What a terminal shows of `bytes` (see the top of this file).
Lines terminalView(const std::string& bytes) {
  Lines lines;
  std::string line;
  size_t column = 0;
  auto endLine = [&] {
    size_t last = line.find_last_not_of(' ');
    lines.push_back(last == std::string::npos ? "" : line.substr(0, last + 1));
    line.clear();
    column = 0;
  };
  const std::string text = harness::maskClock(bytes);
  for (size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '\n') {
      endLine();
    } else if (c == '\r') {
      if (k + 1 < text.size() && text[k + 1] == '\n') continue;
      column = 0;
    } else {
      if (column < line.size())
        line[column] = c;
      else
        line.push_back(c);
      ++column;
    }
  }
  if (!line.empty()) endLine();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

Lines shownLines(const Lines& block) {
  std::string joined;
  for (const auto& l : block) joined += l + "\n";
  return terminalView(joined);
}

// Whether `shown` is `actual` (or, for an excerpt, lies in it piece by
// piece, "..." between pieces standing for any lines).
bool matches(const Lines& shown, const Lines& actual, bool excerpt) {
  if (!excerpt) return shown == actual;
  size_t from = 0;
  Lines piece;
  auto place = [&]() {
    if (piece.empty()) return true;
    for (size_t at = from; at + piece.size() <= actual.size(); ++at)
      if (std::equal(piece.begin(), piece.end(), actual.begin() + at)) {
        from = at + piece.size();
        piece.clear();
        return true;
      }
    return false;
  };
  for (const auto& l : shown) {
    if (l == "...") {
      if (!place()) return false;
    } else {
      piece.push_back(l);
    }
  }
  return place();
}

std::string asText(const Lines& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// Runs the commands in order in one shell in a scratch copy of `folder`;
// returns what each printed.
std::vector<std::string> runSession(const std::string& folder, const std::vector<std::string>& commands) {
  // The copy is a folder of the scratch folder, the script beside it, so
  // that the commands see nothing but the copy.
  const harness::ScratchFolder scratch("predsel-docs");
  const std::string copy = scratch.path("session");
  std::string script = "mkdir " + harness::shellWord(copy) + " || exit 99\n";
  script +=
      "cp -R " + harness::shellWord(harness::sourcePath(folder)) + "/. " + harness::shellWord(copy) + " || exit 99\n";
  script += "cd " + harness::shellWord(copy) + " || exit 99\n";
  script += "PATH=" + harness::shellWord(PREDSEL_BIN_DIR) + ":$PATH; export PATH\n";
  script += "exec 2>&1 </dev/null\n";
  for (const auto& command : commands) script += "printf '\\036'\n" + command + "\n";
  scratch.put("session.sh", script);

  std::string output;
  if (FILE* shell = popen(("sh " + harness::shellWord(scratch.path("session.sh"))).c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, shell)) > 0;) output.append(buffer, n);
    pclose(shell);
  }

  std::vector<std::string> printed;
  size_t at = output.find('\036');
  if (at != 0) printed.push_back("(before the first command) " + output.substr(0, at));
  while (at != std::string::npos) {
    size_t next = output.find('\036', at + 1);
    printed.push_back(output.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  return printed;
}

void checkSession(const Example& e, const std::string& folder, bool excerpt) {
  std::vector<std::string> commands;
  std::vector<Lines> shown;
  for (const auto& line : e.block) {
    if (startsWith(line, "$ ")) {
      commands.push_back(line.substr(2));
      shown.emplace_back();
    } else if (!commands.empty()) {
      shown.back().push_back(line);
    } else {
      ADD_FAILURE() << "a session begins with a line \"$ COMMAND\"";
      return;
    }
  }
  std::vector<std::string> printed = runSession(folder, commands);
  ASSERT_EQ(commands.size(), printed.size()) << "the session did not run every command; it printed:\n"
                                             << (printed.empty() ? std::string() : printed.front());
  for (size_t k = 0; k < commands.size(); ++k) {
    Lines actual = terminalView(printed[k]);
    Lines want = shownLines(shown[k]);
    EXPECT_TRUE(matches(want, actual, excerpt)) << "$ " << commands[k] << "\n--- the page shows:\n"
                                                << asText(want) << "--- the command prints:\n"
                                                << asText(actual);
  }
}

void checkCase(const Example& e, const std::vector<std::string>& w, bool excerpt) {
  const std::string& name = w[0];
  const size_t slash = name.find('/');
  const std::string folder = harness::sourcePath("tests/e2e/" + name);
  ASSERT_TRUE(slash != std::string::npos && harness::fileExists(folder + "/expected"))
      << "no end-to-end case folder tests/e2e/" << name;
  harness::RunResult r = harness::runProgram(harness::caseRun(folder, name.substr(0, slash)));
  ASSERT_FALSE(r.timedOut) << "the run did not end";
  std::string bytes;
  if (w[1] == "stdout" && w.size() == 2) {
    bytes = r.output;
  } else if (w[1] == "stderr" && w.size() == 2) {
    bytes = r.error;
  } else if (w[1] == "file" && w.size() == 3) {
    ASSERT_TRUE(r.files.count(w[2])) << "the run writes no file " << w[2];
    bytes = r.files.at(w[2]);
  } else {
    FAIL() << "after the case: stdout, stderr or file NAME, then perhaps excerpt";
  }
  Lines actual = terminalView(bytes);
  Lines want = shownLines(e.block);
  EXPECT_TRUE(matches(want, actual, excerpt)) << "--- the page shows:\n"
                                              << asText(want) << "--- the run gives:\n"
                                              << asText(actual);
}

// A script of the block, run by `interpreter` reading standard input, with
// `setup` before it (the module's or the package's place).
void checkScript(const Example& e, const std::string& folder, const std::string& setup,
                 const std::string& interpreter) {
  std::string command = setup + " " + interpreter + " <<'PREDSEL_EXAMPLE_END'\n";
  for (const auto& line : e.block) command += line + "\n";
  command += "PREDSEL_EXAMPLE_END\necho \"(exit status $?)\"";
  const std::vector<std::string> printed = runSession(folder, {command});
  ASSERT_EQ(printed.size(), 1u) << (printed.empty() ? std::string() : printed.front());
  const std::string& output = printed.front();
  EXPECT_NE(output.find("(exit status 0)"), std::string::npos) << "the script failed:\n" << output;
}

void checkPython(const Example& e, const std::string& folder) {
  const char* python = std::getenv("PREDSEL_PYTHON");
  const char* path = std::getenv("PREDSEL_PYTHONPATH");
  if (!python || !path) GTEST_SKIP() << "the Python module is not built";
  checkScript(e, folder, "PYTHONPATH=" + harness::shellWord(path) + " PYTHONDONTWRITEBYTECODE=1",
              harness::shellWord(python) + " -");
}

void checkR(const Example& e, const std::string& folder) {
  const char* library = std::getenv("PREDSEL_R_LIBRARY");
  if (!library) GTEST_SKIP() << "the R package is not built";
  checkScript(e, folder, "R_LIBS=" + harness::shellWord(library), "Rscript --vanilla -");
}

class ManualExample : public ::testing::TestWithParam<Example> {};

TEST_P(ManualExample, ShowsWhatTheProgramsDo) {
  const Example& e = GetParam();
  SCOPED_TRACE(e.page + ":" + std::to_string(e.line) +
               (e.marker.empty() ? "" : ": <!-- example: " + e.marker + " -->"));
  ASSERT_TRUE(e.fault.empty()) << e.fault;
  std::vector<std::string> w = words(e.marker);
  const bool excerpt = !w.empty() && w.back() == "excerpt";
  if (excerpt) w.pop_back();
  if (w.size() == 2 && w[0] == "session") return checkSession(e, w[1], excerpt);
  if (w.size() == 2 && w[0] == "python" && !excerpt) return checkPython(e, w[1]);
  if (w.size() == 2 && w[0] == "r" && !excerpt) return checkR(e, w[1]);
  ASSERT_GE(w.size(), 2u) << "a marker names a session FOLDER or a case PROGRAM/CASE and its output";
  checkCase(e, w, excerpt);
}

std::string exampleName(const ::testing::TestParamInfo<Example>& info) {
  std::string n = info.param.page + "_" + std::to_string(info.param.line);
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Docs, ManualExample, ::testing::ValuesIn(allExamples()), exampleName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ManualExample);

}  // namespace
