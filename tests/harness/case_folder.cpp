/*
 * Turns a case folder into a RunSpec: the listing supplies the names under input/, and readFile
 * loads their bytes under the same names.
 */
#include "tests/harness/case_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

namespace harness {

std::vector<std::string> folderEntries(const std::string& folder, bool wantDirectories) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, so a case without input/ runs with no
  // files.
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
  // One argument a line, blanks kept; an empty line is an empty argument.
  for (std::string line; std::getline(args, line);) spec.arguments.push_back(line);
  for (const auto& f : folderEntries(caseFolder + "/input", false))
    spec.files[f] = readFile(caseFolder + "/input/" + f);
  return spec;
}

}  // namespace harness
