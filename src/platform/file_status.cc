#include "platform/file_status.h"

#include <utility>

namespace fc {

struct FileStatus::Account {
  FileOp op = FileOp::kNone;
  Text path;
  std::string host_detail;
};

void FileStatus::Drop::operator()(Account* account) const { delete account; }

FileStatus::FileStatus(DosError code, std::string host_detail) : code_(code) {
  if (code != dos::kOk && !host_detail.empty()) Own().host_detail = std::move(host_detail);
}

FileStatus::FileStatus(DosError code, FileOp op, const Text& path) : code_(code) { Name(op, path); }

FileStatus::FileStatus(const FileStatus& other) : code_(other.code_) {
  if (other.account_) account_.reset(new Account(*other.account_));
}

FileStatus& FileStatus::operator=(const FileStatus& other) {
  if (this != &other) *this = FileStatus(other);
  return *this;
}

FileStatus::~FileStatus() = default;

FileStatus::Account& FileStatus::Own() {
  if (!account_) account_.reset(new Account());
  return *account_;
}

FileOp FileStatus::op() const { return account_ ? account_->op : FileOp::kNone; }

std::string_view FileStatus::path() const { return account_ ? std::string_view(account_->path) : std::string_view(); }

std::string_view FileStatus::host_detail() const {
  return account_ ? std::string_view(account_->host_detail) : std::string_view();
}

void FileStatus::Name(FileOp op, const Text& path) {
  if (ok()) return;
  Account& account = Own();
  account.op = op;
  account.path = path;
}

}  // namespace fc
