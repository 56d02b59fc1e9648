#include "platform/host/standard_handles.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace fc {
namespace {

// Whether descriptor fd is closed, asked one by one.
bool Closed(int fd) { return fcntl(fd, F_GETFD) < 0 && errno == EBADF; }

}  // namespace

void OpenClosedStandardHandles() {
  // One poll asks after all three at once: a closed one answers POLLNVAL.
  // Where poll itself fails, each is asked on its own.
  struct pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const bool polled = poll(handles, 3, 0) >= 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (polled ? !(handles[fd].revents & POLLNVAL) : !Closed(fd)) continue;
    // The lowest free descriptor is fd itself, as those below it are open.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) continue;
    if (opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

}  // namespace fc
