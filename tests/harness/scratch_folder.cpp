/*
 * Gives a test a uniquely named folder, lets it write and read files there by name, and deletes
 * the whole tree when the owning object is destroyed. A second guard changes the current folder
 * and changes it back in its destructor. The current folder belongs to the whole process, so
 * nested guards must end in reverse order of creation. Failed setup or writing throws, whereas
 * removal ignores errors.
 */
#include "tests/harness/scratch_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/harness/run_program.h"

namespace harness {
namespace {

// Removes `folder` and everything below it; folders a test made read-only
// are opened up first.
void removeTree(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "/" + name;
      struct stat st;
      // lstat does not follow links, so a link to a folder is unlinked itself and its target stays
      // untouched.
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        // Must precede the recursion: listing a folder needs read permission, and removing its
        // entries needs write and search permission.
        chmod(path.c_str(), 0700);
        removeTree(path);
      } else {
        unlink(path.c_str());
      }
    }
    closedir(dir);
  }
  rmdir(folder.c_str());
}

}  // namespace

ScratchFolder::ScratchFolder(std::string_view label) {
  std::string pattern = "/tmp/" + std::string(label) + "-XXXXXX";
  // mkdtemp replaces the X's in place, so after success `pattern` is the real folder name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // removeTree opens up only folders below its argument, so the top one is done here.
  chmod(path_.c_str(), 0700);
  removeTree(path_);
}

std::string ScratchFolder::path(std::string_view name) const { return path_ + "/" + std::string(name); }

void ScratchFolder::put(std::string_view name, std::string_view bytes) const {
  const std::string file = path(name);
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file);
}

std::string ScratchFolder::read(std::string_view name) const { return readFile(path(name)); }

std::map<std::string, std::string> ScratchFolder::regularFiles() const {
  std::map<std::string, std::string> files;
  if (DIR* dir = opendir(path_.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string file = path(entry->d_name);
      struct stat st;
      if (lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[entry->d_name] = readFile(file);
    }
    closedir(dir);
  }
  return files;
}

WorkingFolder::WorkingFolder(const std::string& folder) {
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) throw std::runtime_error("cannot tell the working folder");
  previous_ = here;
  if (chdir(folder.c_str()) != 0) throw std::runtime_error("cannot work in " + folder);
}

WorkingFolder::~WorkingFolder() {
  // A destructor cannot usefully throw, and later tests would resolve relative names in the wrong
  // folder.
  if (chdir(previous_.c_str()) != 0) std::abort();
}

}  // namespace harness
