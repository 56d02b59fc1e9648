// The sample system on the host disk for the tests that run the real
// program, and the checks of what a run left there.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "faxdata/fax_record_decode.h"
#include "platform/ascii.h"
#include "sample_system.h"
#include "stress/child_process.h"
#include "stress/message_check.h"
#include "testing/temp_dir.h"

namespace fc::stress {

// The newest record of the receive log at host path `log_path` made a fax
// that no run has announced yet: the same file, a minute later.
inline void NextFaxInLog(const std::string& log_path) {
  std::fstream log(log_path, std::ios::in | std::ios::out | std::ios::binary);
  char count[2];
  log.seekg(log_header_field::kRecCnt);
  log.read(count, 2);
  int newest = static_cast<unsigned char>(count[0]) | static_cast<unsigned char>(count[1]) << 8;
  std::streamoff minute = kLogHeaderSize + (newest - 1) * kLogRecordSize + log_field::kMinute;
  char m = 0;
  log.seekg(minute);
  log.get(m);
  log.seekp(minute);
  log.put(static_cast<char>((m + 1) % 60));
}

inline constexpr size_t kHistoryEntrySize = 102;

struct HostTree {
  testing::TempDir dir;
  std::string drives;

  explicit HostTree(const samples::DosTree& tree = samples::StandardSampleSystem())
      : drives(tree.WriteToHost(dir.path())) {}

  std::string Host(const std::string& relative) const { return dir / relative; }
  std::string Netmail() const { return Host("c/FD/NETMAIL"); }

  // Makes the log's newest record a fax that no run has announced yet, as
  // ZFAX logs each fax it receives: the same file, a minute later. Runs
  // with -H announce each fax once.
  // `log`: the log of another fax directory than the sample's own.
  void NextFax(const std::string& log_file = "d/ZFAX/ZFAXIN.LOG") const { NextFaxInLog(Host(log_file)); }

  ChildLaunch Launch(const std::vector<std::string>& args = {"D:\\ZFAX", "-H", "-L", "-N"}) const {
    ChildLaunch launch;
    launch.program = FAXCRIER_BINARY;
    launch.args = args;
    launch.env = {{"FAXCRIER_DRIVES", drives}, {"FD", "C:\\FD"}};
    launch.cwd = dir.path();
    return launch;
  }

  std::set<std::string> Messages() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Netmail())) {
      std::string n = e.path().filename().string();
      std::string upper = AsciiUpper(n);
      if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".MSG") names.insert(n);
    }
    return names;
  }

  // Empty when every *.MSG is complete; names not in `before` must be
  // whole fax notices.
  std::string NetmailProblem(const std::set<std::string>& before) const {
    for (const std::string& name : Messages()) {
      std::string bytes = testing::ReadHostFile(Netmail() + "/" + name);
      std::string p = before.count(name) ? MessageProblem(bytes) : FaxMessageProblem(bytes);
      if (!p.empty()) return name + ": " + p;
    }
    return "";
  }
};

// Empty when the history holds only whole copies of `entry` and at most
// one torn tail that is the start of it.
inline std::string HistoryProblem(const std::string& his, const std::string& entry) {
  size_t whole = his.size() / kHistoryEntrySize;
  for (size_t i = 0; i < whole; ++i)
    if (his.compare(i * kHistoryEntrySize, kHistoryEntrySize, entry) != 0)
      return "record " + std::to_string(i) + " is not the fax's entry";
  std::string tail = his.substr(whole * kHistoryEntrySize);
  if (tail != entry.substr(0, tail.size())) return "the torn tail is not a start of the entry";
  return "";
}

}  // namespace fc::stress
