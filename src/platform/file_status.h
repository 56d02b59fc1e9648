// What a file service gives back: its DOS error, 0 on success, and for a
// failure what it was about: the operation, the DOS path it was done to
// and the host's own words for the failure, so that whoever ends the run
// on it can tell which file and why without asking the file system again.
//
// Success and a bare code cost a code and an empty pointer; only a
// failure carries its account. A status reads as its DOS error wherever a
// code is enough (`if (fs.Open(...) != dos::kOk)`), so a caller that only
// looks at the code keeps doing so; a caller that ends the run on a
// failure hands the status itself on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos_terms.h"

namespace fc {

// The file operations as a failure names them. A flush and a truncation
// are writes to the file; a search is a look for its pattern.
enum class FileOp : uint8_t { kNone, kOpen, kCreate, kRead, kWrite, kSeek, kSize, kClose, kDelete, kRename, kSearch };

class FileStatus {
 public:
  FileStatus() = default;
  // A bare code: success, or a failure nobody has named.
  FileStatus(DosError code) : code_(code) {}  // NOLINT: a code is a status
  // A failure of `op` on `path`, with the host's words for it where it has
  // any; success (0) keeps no account.
  FileStatus(DosError code, FileOp op, std::string_view path, std::string_view host_detail = {});

  FileStatus(const FileStatus& other);
  FileStatus& operator=(const FileStatus& other);
  FileStatus(FileStatus&& other) noexcept = default;
  FileStatus& operator=(FileStatus&& other) noexcept = default;
  ~FileStatus();

  operator DosError() const { return code_; }  // NOLINT: reads as its code
  DosError code() const { return code_; }
  bool ok() const { return code_ == dos::kOk; }

  // What failed; kNone and empty texts for success and for a bare code.
  FileOp op() const;
  std::string_view path() const;
  std::string_view host_detail() const;

 private:
  struct Account;
  // Out of line, so that a status is made and dropped where Account is
  // not known.
  struct Drop {
    void operator()(Account* account) const;
  };

  DosError code_ = dos::kOk;
  std::unique_ptr<Account, Drop> account_;
};

}  // namespace fc
