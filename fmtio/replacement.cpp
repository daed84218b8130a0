/*
 * Manages the temporary file that takes a rewritten file's new content, and turns system errors
 * into the library's error numbers. A caller creates it first and keeps the temporary name. It
 * then ends with either the rename or the removal, passing that same name.
 */
#include "fmtio/replacement.h"

#include <sys/stat.h>

#include <cerrno>

#include "fmtio/console.h"
#include "fmtio/status.h"
#include "wholefile/pending_removals.h"
#include "wholefile/replacement.h"

namespace fmtio::detail {

namespace {

IoStatus creationFailure(int systemError) {
  switch (systemError) {
    case ENOENT:
    case ENOTDIR: return errFileNotFound;
    case EMFILE:
    case ENFILE: return errTooManyOpenFiles;
    case ENAMETOOLONG: return errInvalidFileName;
    default: return writeFailure(systemError);
  }
}

}  // namespace

int createReplacement(const std::string& finalName, std::string& temporaryName, IoStatus& status,
                      int replacedDescriptor) {
  struct stat old;
  // With no old descriptor, or when fstat fails, no mode is copied and `old` is never read.
  const bool copyMode = replacedDescriptor >= 0 && ::fstat(replacedDescriptor, &old) == 0;
  int systemError = 0;
  const int fd = wholefile::createBeside(finalName, temporaryName, systemError, copyMode ? &old : nullptr);
  if (fd < 0) status = creationFailure(systemError);
  return fd;
}

IoStatus finishReplacement(const std::string& temporaryName, const std::string& finalName) {
  // A refused rename leaves the replacement where it is: it holds what
  // was written, and the report names the failure.
  const int error = wholefile::renameOver(temporaryName, finalName);
  if (error != 0) {
    // The kept file must no longer be pending for removal, or a later signal could delete it.
    wholefile::forgetRemoval(temporaryName);
    return writeFailure(error);
  }
  return 0;
}

void abandonReplacement(const std::string& temporaryName) { wholefile::removeTemporary(temporaryName); }

}  // namespace fmtio::detail
