// A temporary directory that is removed with everything in it.
#pragma once

#include <string>

namespace fc::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Host path of a relative name inside the directory.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Whole-file helpers for host files (bytes, no conversion).
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, const std::string& bytes);  // creates parent dirs
bool HostFileExists(const std::string& path);

}  // namespace fc::testing
