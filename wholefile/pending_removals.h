// The files to remove if a fatal signal ends the process before they are
// finished: temporary files that would otherwise be left beside the names
// they were to replace.
#pragma once

#include <csignal>
#include <string>

namespace wholefile {

// The signals that end a process by default and that a user, the system or
// a limit sends to a run: SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT,
// SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM and SIGPROF.  From the
// first call on, each of them that is at its default removes the files
// remembered below and then still ends the process by that signal; one the
// program was started with ignored (nohup) or handled stays so.
void catchFatalSignals();

// Remembers `path` for removal (false when the table is full or the path
// too long); the name is complete before a signal can see it.
bool rememberForRemoval(const std::string& path);

// Forgets `path`: the file has been renamed or removed.
void forgetRemoval(const std::string& path);

// While one of these lives, the signals above are held back on the calling
// thread and arrive when it ends: a few renames that must all happen, or
// none, are never cut in two.
class HeldSignals {
 public:
  HeldSignals();
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace wholefile
