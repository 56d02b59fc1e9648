#include "testing/lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace fc::testing {
namespace {

constexpr off_t kMarkerBase = off_t{1} << 62;

bool Hold(const std::string& path, const HoldOptions& options) {
  bool writes = false;
  for (int m : options.markers) writes = writes || m == 1;
  int fd = open(path.c_str(), writes ? O_RDWR : O_RDONLY);
  if (fd < 0) return false;
  if (options.whole_file_flock && flock(fd, LOCK_EX) != 0) return false;
  for (int m : options.markers) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarkerBase + m;
    lock.l_len = 1;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
  }
  return true;
}

}  // namespace

LockHolder::LockHolder(const std::string& host_path, const HoldOptions& options) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Inherited descriptors would keep the parent's opens (and their
    // markers) alive in this process.
    for (int fd = 3; fd < 1024; ++fd)
      if (fd != ready[1]) close(fd);
    char answer = Hold(host_path, options) ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    if (options.hold_ms < 0) {
      for (;;) pause();
    }
    usleep(static_cast<useconds_t>(options.hold_ms) * 1000);
    _exit(0);
  }
  close(ready[1]);
  char answer = 'n';
  ok_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
  close(ready[0]);
}

void LockHolder::Release() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

LockHolder::~LockHolder() { Release(); }

}  // namespace fc::testing
