// Replacing a file whole: the new content is written to a file of its own
// beside the final name and renamed over it when complete, so the final
// name holds the old file or the whole new one, never a mix, and two runs
// writing the same name never splice their bytes.  Nothing here needs hard
// links: the temporary file is created exclusively, and a name that must
// be new is refused by the rename itself where the file system can, or
// held by an exclusive create where it cannot.
#pragma once

#include <sys/stat.h>

#include <string>

namespace wholefile {

// Creates the file that will replace `finalName`: in the same folder, under
// a name no other process uses ("NAME.<process>-<n>.new", the name's last
// part shortened if the whole would be too long for the folder), created
// exclusively, never through a symbolic link, opened for reading and
// writing.  Given the old file's status `replaced`, it gets exactly the old
// file's permission bits (and is never, even for a moment, open to more
// than they allow); given none, those of any new file.  Returns the
// descriptor and sets `temporaryName`, or -1 with `systemError` set
// (EMFILE when too many replacements are pending at once).  Until it is
// renamed or removed, the file is removed if a fatal signal ends the
// process (see pending_removals.h).
int createBeside(const std::string& finalName, std::string& temporaryName, int& systemError,
                 const struct stat* replaced = nullptr);

// Renames the finished file over `finalName`, whatever that name holds now
// (a link there is replaced itself, never the file it points to).  0 or the
// error of the refused rename, which leaves the file where it is.
int renameOver(const std::string& temporaryName, const std::string& finalName);

// Renames the finished file to `finalName` only if nothing has that name:
// EEXIST if something has, 0 when it is in place, or another error.  The
// file system refuses an existing name in the rename itself where it can
// (RENAME_NOREPLACE); where it cannot, the name is first taken by an
// exclusive create and the file renamed over that empty file of ours.
int renameToNew(const std::string& temporaryName, const std::string& finalName);

// Exchanges the finished file and the existing `finalName` in one step, so
// that the old file can be put back: 0, ENOTSUP where the file system
// cannot exchange, or another error.  After an exchange `temporaryName`
// holds the old file, which a fatal signal now removes: the new one is in
// place.
int exchange(const std::string& temporaryName, const std::string& finalName);

// Removes the temporary file (or, after an exchange, the old file now under
// that name); the final name keeps what it has.
void removeTemporary(const std::string& temporaryName);

}  // namespace wholefile
