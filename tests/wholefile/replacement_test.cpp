// Replacing a file whole: the temporary file beside its name with the old
// file's permission bits, a rename over the old file, a rename to a name
// that must be new (which keeps whatever took the name first), and an
// exchange that can be taken back.  The same tests run again with
// RENAME_NOREPLACE and RENAME_EXCHANGE refused, as a file system without
// them refuses them.
#include "wholefile/replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class Replacement : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wholefile-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  void put(const std::string& name, const std::string& bytes, mode_t mode = 0644) const {
    std::ofstream(path(name)) << bytes;
    ::chmod(path(name).c_str(), mode);
  }
  std::string text(const std::string& name) const {
    std::ifstream in(path(name));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A finished temporary file for `name` holding `bytes`.
  std::string finished(const std::string& name, const std::string& bytes, const struct stat* old = nullptr) const {
    std::string temporary;
    int error = 0;
    const int fd = wholefile::createBeside(path(name), temporary, error, old);
    EXPECT_GE(fd, 0) << std::strerror(error);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
    return temporary;
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()));
  }

  std::string folder_;
};

TEST_F(Replacement, AReplacedFileKeepsItsPermissionBitsAndIsWholeOrOld) {
  put("r.txt", "old\n", 0600);
  struct stat old;
  ASSERT_EQ(::stat(path("r.txt").c_str(), &old), 0);
  const std::string temporary = finished("r.txt", "new\n", &old);
  EXPECT_EQ(text("r.txt"), "old\n");  // until the rename
  struct stat made;
  ASSERT_EQ(::stat(temporary.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0600u);
  EXPECT_EQ(wholefile::renameOver(temporary, path("r.txt")), 0);
  EXPECT_EQ(text("r.txt"), "new\n");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(Replacement, ANameThatMustBeNewKeepsWhatTookItFirst) {
  const std::string temporary = finished("n.txt", "mine\n");
  put("n.txt", "theirs\n");  // another run was quicker
  EXPECT_EQ(wholefile::renameToNew(temporary, path("n.txt")), EEXIST);
  EXPECT_EQ(text("n.txt"), "theirs\n");
  wholefile::removeTemporary(temporary);
  EXPECT_EQ(entries(), 1u);
  const std::string again = finished("m.txt", "mine\n");
  EXPECT_EQ(wholefile::renameToNew(again, path("m.txt")), 0);
  EXPECT_EQ(text("m.txt"), "mine\n");
  EXPECT_EQ(entries(), 2u);
}

TEST_F(Replacement, AnExchangeCanBeTakenBackOrIsSaidToBeImpossible) {
  put("e.txt", "old\n");
  const std::string temporary = finished("e.txt", "new\n");
  const int error = wholefile::exchange(temporary, path("e.txt"));
  if (std::getenv("FAULT_RENAMEAT2") != nullptr) {
    EXPECT_EQ(error, ENOTSUP);
    EXPECT_EQ(text("e.txt"), "old\n");
    wholefile::removeTemporary(temporary);
    return;
  }
  ASSERT_EQ(error, 0);
  EXPECT_EQ(text("e.txt"), "new\n");
  EXPECT_EQ(wholefile::exchange(temporary, path("e.txt")), 0);  // taken back
  EXPECT_EQ(text("e.txt"), "old\n");
  wholefile::removeTemporary(temporary);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(Replacement, ATemporaryNameFitsBesideALongName) {
  const std::string name(250, 'x');
  const std::string temporary = finished(name, "long\n");
  EXPECT_EQ(wholefile::renameToNew(temporary, path(name)), 0);
  EXPECT_EQ(text(name), "long\n");
}

}  // namespace
