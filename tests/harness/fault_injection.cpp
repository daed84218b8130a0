// Preloaded into a program under test (LD_PRELOAD) to make the system
// refuse what a file system or a limit may refuse, without either:
//   FAULT_LINK=EPERM          link() and linkat() fail so (no hard links)
//   FAULT_RENAMEAT2=EINVAL    renameat2() fails so (no RENAME_NOREPLACE)
//   FAULT_THREADS=N           every pthread_create() after the first N fails
//                             with EAGAIN (a limit on processes or memory)
//   FAULT_TERM_AT_FSYNC=N     the Nth fsync() sends the process SIGTERM
//                             first (a user's kill while files are written)
//   FAULT_NONBLOCKING=1       standard input and output are made
//                             non-blocking at the start, as another program
//                             sharing them may leave them
// Error names: EPERM, EINVAL, ENOSYS, EXDEV, or a number.
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int injected(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return 0;
  if (std::strcmp(value, "EPERM") == 0) return EPERM;
  if (std::strcmp(value, "EINVAL") == 0) return EINVAL;
  if (std::strcmp(value, "ENOSYS") == 0) return ENOSYS;
  if (std::strcmp(value, "EXDEV") == 0) return EXDEV;
  return std::atoi(value);
}

std::atomic<long> threadsStarted{0};
std::atomic<long> fsyncCalls{0};

}  // namespace

__attribute__((constructor)) void makeStandardStreamsNonBlocking() {
  const char* value = std::getenv("FAULT_NONBLOCKING");
  if (value == nullptr || std::strcmp(value, "1") != 0) return;
  for (int fd : {0, 1}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

extern "C" {

int link(const char* from, const char* to) {
  if (const int error = injected("FAULT_LINK")) {
    errno = error;
    return -1;
  }
  using Link = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Link>(dlsym(RTLD_NEXT, "link"));
  return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
  if (const int error = injected("FAULT_LINK")) {
    errno = error;
    return -1;
  }
  using LinkAt = int (*)(int, const char*, int, const char*, int);
  static const auto real = reinterpret_cast<LinkAt>(dlsym(RTLD_NEXT, "linkat"));
  return real(fromFolder, from, toFolder, to, flags);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  if (const int error = injected("FAULT_RENAMEAT2")) {
    errno = error;
    return -1;
  }
  using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned);
  static const auto real = reinterpret_cast<RenameAt2>(dlsym(RTLD_NEXT, "renameat2"));
  return real(fromFolder, from, toFolder, to, flags);
}

int fsync(int fd) {
  const char* at = std::getenv("FAULT_TERM_AT_FSYNC");
  if (at != nullptr && fsyncCalls.fetch_add(1) + 1 == std::atol(at)) ::raise(SIGTERM);
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument) {
  const char* allowed = std::getenv("FAULT_THREADS");
  if (allowed != nullptr && threadsStarted.fetch_add(1) >= std::atol(allowed)) return EAGAIN;
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  return real(thread, attributes, start, argument);
}
}
