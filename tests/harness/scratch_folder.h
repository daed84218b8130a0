// A folder of a test's own: made fresh below /tmp, removed with everything
// in it (read-only folders too) when the test is done with it.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace harness {

class ScratchFolder {
 public:
  // `label` starts the folder's name, to tell whose it is ("hitrankr-unit").
  explicit ScratchFolder(std::string_view label = "predsel-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const;  // of an entry inside

  void put(std::string_view name, std::string_view bytes) const;  // a file inside, its bytes exactly
  std::string read(std::string_view name) const;                  // a file inside; "" when there is none
  std::map<std::string, std::string> regularFiles() const;        // name and bytes of every regular file

 private:
  std::string path_;
};

// While it lives the process works in `folder`; then in the folder it
// worked in before.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace harness
