#include "platform/host/directory_stream.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace fc {

DirectoryStream::DirectoryStream(int fd) : fd_(fd) {
  // Left as it comes: getdents64 fills what is read of it.
  if (fd_ >= 0) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferBytes);
}

DirectoryStream::~DirectoryStream() {
  if (fd_ >= 0) close(fd_);
}

const char* DirectoryStream::Next() {
  if (fd_ < 0) return nullptr;
  while (at_ >= end_) {
    if (done_) return nullptr;
    ssize_t n = getdents64(fd_, buffer_.get(), kBufferBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) failure_ = errno;
      done_ = true;
      return nullptr;
    }
    at_ = 0;
    end_ = static_cast<size_t>(n);
  }
  const auto* e = reinterpret_cast<const struct dirent64*>(buffer_.get() + at_);
  at_ += e->d_reclen;
  type_ = e->d_type;
  return e->d_name;
}

}  // namespace fc
