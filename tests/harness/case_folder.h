// What the end-to-end case folders (tests/e2e/<program>/<case>/, described
// in tests/e2e/case_folders_test.cpp) and the manual's examples share: how a
// folder becomes a run.
#pragma once

#include <string>
#include <vector>

#include "tests/harness/run_program.h"

namespace harness {

// The names in `folder`, sorted: its folders or its other entries.
std::vector<std::string> folderEntries(const std::string& folder, bool wantDirectories);

// The run a case folder describes: `args`, `answers` and the files of
// `input/` (through pipes; the caller may change the mode).
RunSpec caseRun(const std::string& caseFolder, const std::string& program);

}  // namespace harness
