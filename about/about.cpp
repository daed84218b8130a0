#include "about/about.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "about/version.h"

namespace about {

Request requested(int argc, const char* const* argv) {
  if (argc != 2) return Request::none;
  const std::string_view argument = argv[1];
  if (argument == "--help") return Request::help;
  if (argument == "--version") return Request::version;
  return Request::none;
}

std::string versionLine(std::string_view program) {
  std::string line(program);
  line += " (";
  line += projectName;
  line += ") ";
  line += projectVersion;
  return line;
}

namespace {

// The --help text: the two options and where to read more follow the
// program's own usage text.
std::string helpText(std::string_view program, std::string_view usage) {
  std::string text(usage);
  text +=
      "\nOptions (only as the one argument; any other argument is a FILE):\n"
      "  --help     write this text and exit\n"
      "  --version  write the version and exit\n"
      "\nSee ";
  text += program;
  text += "(1), and docs/";
  text += program;
  text += ".md of the manual (share/doc/predsel).\n";
  return text;
}

// Every byte reaches standard output, the last ones too (a full disk behind a
// redirection shows only at the flush).
bool writeOut(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace

int answer(Request request, std::string_view program, std::string_view usage) {
  const std::string text = request == Request::version ? versionLine(program) + "\n" : helpText(program, usage);
  if (writeOut(text)) return 0;
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n", static_cast<int>(program.size()), program.data(),
               std::strerror(error));
  return 1;
}

}  // namespace about
