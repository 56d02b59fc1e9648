// A directory's names straight from getdents64 on a descriptor the caller
// opened: no stdio-like stream around it, so reading a directory costs
// its open, the reads and the close, nothing more.
#pragma once

#include <memory>

namespace fc {

class DirectoryStream {
 public:
  // Takes `fd` (a directory open for reading, or -1 for an empty stream)
  // and closes it.
  explicit DirectoryStream(int fd);
  ~DirectoryStream();
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The next entry's name ("." and ".." included), valid until the next
  // call; nullptr at the end, or where the directory cannot be read on.
  const char* Next();
  // The kind of the entry Next gave last, as getdents64 tells it (DT_DIR,
  // DT_LNK, DT_REG, ...; DT_UNKNOWN where the file system does not say).
  unsigned char type() const { return type_; }
  // The errno of the read that ended the stream early; 0 at its end.
  int failure() const { return failure_; }

 private:
  static constexpr size_t kBufferBytes = 32 * 1024;
  int fd_;
  std::unique_ptr<char[]> buffer_;
  size_t at_ = 0;
  size_t end_ = 0;
  bool done_ = false;
  unsigned char type_ = 0;
  int failure_ = 0;
};

}  // namespace fc
