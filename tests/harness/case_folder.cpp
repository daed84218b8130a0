/*
 * Turns a case folder into a RunSpec by reading its answers, its argument lines and the files
 * under input/, and masks clock readings so that outputs of different runs can be compared.
 */
#include "tests/harness/case_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace harness {

std::vector<std::string> folderEntries(const std::string& folder, bool wantDirectories) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      struct stat st;
      if (stat((folder + "/" + n).c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode) == wantDirectories) names.push_back(n);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

RunSpec caseRun(const std::string& caseFolder, const std::string& program) {
  RunSpec spec;
  spec.program = program;
  spec.input = readFile(caseFolder + "/answers");
  std::ifstream args(caseFolder + "/args");
  for (std::string line; std::getline(args, line);) spec.arguments.push_back(line);
  // Without an input folder the listing is empty and the run gets no files; likewise a missing
  // answers file reads as empty standard input.
  for (const auto& f : folderEntries(caseFolder + "/input", false))
    spec.files[f] = readFile(caseFolder + "/input/" + f);
  return spec;
}

std::string maskClock(std::string text) {
  for (const char* label : {"BEGIN TIME = ", "END   TIME = "}) {
    const std::string key = label;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
      size_t start = at + key.size();
      if (start + 11 > text.size()) continue;
      // Of the 11 characters, offsets 2, 5 and 8 must be colons and the others digits or blanks: "
      // 9:05:00:07" is masked, while a label followed by other text stays as it is.
      bool clock = true;
      for (size_t k = 0; k < 11; ++k) {
        char c = text[start + k];
        clock = clock && (k % 3 == 2 ? c == ':' : (c == ' ' || std::isdigit(static_cast<unsigned char>(c))));
      }
      if (clock) text.replace(start, 11, "hh:mm:ss:cc");
    }
  }
  return text;
}

}  // namespace harness
