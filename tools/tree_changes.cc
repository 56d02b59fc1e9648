#include "tree_changes.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fc::samples {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// "c/FD/INBOUND.HIS" -> "C:\FD\INBOUND.HIS"
Text DosPathOf(const fs::path& relative) {
  Text dos;
  for (const fs::path& part : relative) {
    Text name = part.string();
    if (dos.empty()) {
      dos = Text(1, static_cast<char>(name[0] >= 'a' && name[0] <= 'z' ? name[0] - 'a' + 'A' : name[0])) + ":";
    } else {
      dos += "\\" + name;
    }
  }
  return dos;
}

// The regular files under root, by DOS path, with their contents.
std::map<Text, std::string> FilesUnder(const std::string& root) {
  std::map<Text, std::string> files;
  if (!fs::is_directory(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[DosPathOf(fs::relative(entry.path(), root))] = ReadWhole(entry.path());
  }
  return files;
}

}  // namespace

std::vector<FileChange> TreeChanges(const std::string& before_root, const std::string& after_root) {
  std::map<Text, std::string> before = FilesUnder(before_root);
  std::map<Text, std::string> after = FilesUnder(after_root);
  std::map<Text, FileChange> changes;
  for (const auto& [path, bytes] : before) {
    FileChange& c = changes[path];
    c.path = path;
    c.existed = true;
    c.before = bytes;
  }
  for (const auto& [path, bytes] : after) {
    FileChange& c = changes[path];
    c.path = path;
    c.exists = true;
    c.after = bytes;
  }
  std::vector<FileChange> out;
  for (auto& [path, c] : changes) {
    if (c.existed && c.exists && c.before == c.after) continue;
    if (!c.exists) c.last_contents = c.before;
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace fc::samples
