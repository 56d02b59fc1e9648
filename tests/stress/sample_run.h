// One whole in-memory run of FaxCrier on the sample system, and the checks
// every stressed run must pass whatever went wrong: an exit code of the
// program's table, and mailer files and a netmail folder that are whole.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "platform/memory/platform.h"
#include "sample_system.h"
#include "stress/message_check.h"

namespace fc::stress {

inline constexpr const char* kNetmailDir = "C:\\FD\\NETMAIL";
inline constexpr const char* kHistoryFile = "C:\\FD\\INBOUND.HIS";
inline constexpr const char* kLastCallerFile = "C:\\FD\\LASTCALL.FD";

// A run waits for locked files in 500 ms steps; in memory nothing holds a
// file for long, so this many waits means a wait without end.
inline constexpr int kMaxWaits = 200;

// Built once: every run starts from a copy.
inline const samples::DosTree& SampleSystem() {
  static const samples::DosTree tree = samples::StandardSampleSystem();
  return tree;
}

struct SampleRun {
  samples::DosTree tree = SampleSystem();
  MemoryPlatform mem;
  int code = -1;
  bool endless_wait = false;
  // When set, the run's file calls go through this one (which passes
  // them on to mem.fs).
  FileSystem* through = nullptr;

  SampleRun() {
    mem.sys.env["FD"] = "C:\\FD";
    mem.sys.command_tail = "D:\\ZFAX -H -L -N";
  }

  // Writes the tree into the in-memory disk (call before faults are set).
  void Lay() { tree.WriteTo(mem.fs); }

  // Runs the program once; Lay() first unless the caller did.
  int Run() {
    mem.sys.on_sleep = [this](int sleeps) {
      if (sleeps > kMaxWaits) {
        endless_wait = true;
        mem.console.break_pending = true;
      }
    };
    RunState state(Platform{through ? *through : mem.fs, mem.console, mem.sys});
    code = RunFaxCrier(state);
    return code;
  }

  std::string Bytes(const std::string& path) const { return mem.fs.FileBytes(path).value_or(""); }

  std::vector<std::string> Messages() const {
    std::vector<std::string> names;
    for (const std::string& n : mem.fs.List(kNetmailDir)) {
      std::string upper = UpperText(n);
      if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".MSG") names.push_back(n);
    }
    return names;
  }
};

// The files an ended run left on the in-memory disk, as a tree for the
// next run: the process has ended, so nothing is held open any more.
inline void SnapshotDir(const MemoryFileSystem& fs, const std::string& dir, samples::DosTree& tree) {
  for (const Text& name : fs.List(dir)) {
    std::string path = dir + "\\" + name;
    if (auto bytes = fs.FileBytes(path)) {
      tree.Put(path, *bytes);
    } else {
      tree.Dir(path);
      SnapshotDir(fs, path, tree);
    }
  }
}

inline samples::DosTree Snapshot(const MemoryFileSystem& fs) {
  samples::DosTree tree;
  for (const char* drive : {"C:", "D:"}) SnapshotDir(fs, drive, tree);
  return tree;
}

// The run-time error numbers a run may end with (DOS codes passed on, the
// run time's file errors, device and fatal errors).
inline bool IsRuntimeErrorNumber(int code) {
  return (code >= 1 && code <= 35) || code == 80 || code == 82 || code == 83 ||
         (code >= 100 && code <= 106) || (code >= 150 && code <= 162) || (code >= 200 && code <= 214);
}

// The exit codes of the program's table that a run on the in-memory
// platform can end with, beside the run-time errors (250, a bad drive
// map, 252, a CPU or mode the DOS program cannot run on, and 253, too
// little conventional memory for it, end a run before it has a platform). When the program's table gains a code, it goes here.
inline constexpr int kTableExitCodes[] = {
    0,    // the fax was announced
    1,    // usage, a missing or unusable file, a history entry given up
    2,    // the fax file is missing
    4,    // ZFAX.CFG or ZFAXIN.LOG vanished between the test and the open
    5,    // the receive log holds no fax yet
    162,  // a file of the fax software stayed locked
    163,  // -H: the fax was announced by an earlier run
    251,  // the netmail folder has no free number
    255,  // the netmail's header could not be written; Ctrl-Break
};

// Empty when the run ended in a way the program's table knows.
inline std::string ExitProblem(int code, const std::string& console) {
  for (int known : kTableExitCodes)
    if (code == known) return "";
  char line[32];
  std::snprintf(line, sizeof line, "Runtime error %03d at ", code);
  if (IsRuntimeErrorNumber(code) && console.find(line) != std::string::npos) return "";
  return "exit code " + std::to_string(code) + " is not in the program's table";
}

// A folder "with no free number" that in fact has some: numbering that
// met a failure and took it for a taken name.
inline std::string FullFolderProblem(const SampleRun& run) {
  if (run.code != 251) return "";
  size_t messages = run.Messages().size();
  return messages < 32767 ? "251 for a folder of " + std::to_string(messages) + " messages" : "";
}

// Empty when every *.MSG of the folder is complete; the names in `fresh`
// (written by this run) must also be whole fax notices.
inline std::string NetmailProblem(const SampleRun& run, const std::set<std::string>& before) {
  for (const std::string& name : run.Messages()) {
    std::string bytes = run.Bytes(std::string(kNetmailDir) + "\\" + name);
    std::string p = before.count(name) ? MessageProblem(bytes) : FaxMessageProblem(bytes);
    if (!p.empty()) return name + ": " + p;
  }
  return "";
}

}  // namespace fc::stress
