#include "platform/file_status.h"

namespace fc {

struct FileStatus::Account {
  FileOp op = FileOp::kNone;
  Text path;
  std::string host_detail;
};

void FileStatus::Drop::operator()(Account* account) const { delete account; }

FileStatus::FileStatus(DosError code, FileOp op, std::string_view path, std::string_view host_detail) : code_(code) {
  if (code != dos::kOk) account_.reset(new Account{op, Text(path), std::string(host_detail)});
}

FileStatus::FileStatus(const FileStatus& other) : code_(other.code_) {
  if (other.account_) account_.reset(new Account(*other.account_));
}

FileStatus& FileStatus::operator=(const FileStatus& other) {
  if (this != &other) *this = FileStatus(other);
  return *this;
}

FileStatus::~FileStatus() = default;

FileOp FileStatus::op() const { return account_ ? account_->op : FileOp::kNone; }

std::string_view FileStatus::path() const { return account_ ? std::string_view(account_->path) : std::string_view(); }

std::string_view FileStatus::host_detail() const {
  return account_ ? std::string_view(account_->host_detail) : std::string_view();
}

}  // namespace fc
