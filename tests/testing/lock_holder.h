// Another process that holds a file the way any cooperating program does:
// it opens the file and read-locks marker bytes at 2^62 + k with
// F_OFD_SETLK (0 reads, 1 writes, 2 denies read, 3 denies write), or keeps
// the whole file under flock(LOCK_EX).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fc::testing {

struct HoldOptions {
  std::vector<int> markers;  // e.g. {0, 2}: reading, denying read
  bool whole_file_flock = false;
  int hold_ms = -1;  // -1: until Release()
};

class LockHolder {
 public:
  // Returns once the child holds the file (ok() tells whether it could).
  LockHolder(const std::string& host_path, const HoldOptions& options);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool ok() const { return ok_; }
  // Lets go at once.
  void Release();

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
};

}  // namespace fc::testing
