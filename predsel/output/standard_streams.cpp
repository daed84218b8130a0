/*
 * Prepares process-wide descriptor and signal state on which later writes depend.
 */
#include "predsel/output/standard_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace predsel {

void keepStandardDescriptorsTaken() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // The lowest free number is normally fd itself, as the lower ones are already taken; dup2
    // handles any other.
    const int opened = open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void failWritesBeyondFileSizeLimit() {
  struct sigaction current;
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace predsel
