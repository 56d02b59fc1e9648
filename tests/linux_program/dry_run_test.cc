// The whole program in a dry run, in-process: on the sample system behind
// the overlay it leaves the disk as it was, shows the run's own console
// text, then what the run would have changed, and ends with the run's exit
// code; and what it says it would change is what the same run writes on a
// copy. Also the Linux program's --help and --version.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "driver/run_state.h"
#include "linux_program/dry_run_summary.h"
#include "linux_program/linux_program.h"
#include "platform/memory/platform.h"
#include "platform/overlay/file_system.h"
#include "sample_system.h"

namespace fc {
namespace {


// The net changes between two states of a disk, by path.
std::vector<FileChange> Diff(const std::map<Text, std::string>& before, const std::map<Text, std::string>& after) {
  std::map<Text, FileChange> changes;
  for (const auto& [path, bytes] : before) {
    changes[path].path = path;
    changes[path].existed = true;
    changes[path].before = bytes;
  }
  for (const auto& [path, bytes] : after) {
    changes[path].path = path;
    changes[path].exists = true;
    changes[path].after = bytes;
  }
  std::vector<FileChange> out;
  for (auto& [path, c] : changes)
    if (!(c.existed && c.exists && c.before == c.after)) out.push_back(c);
  return out;
}

// The overlay's changes that a disk would show at the end, by path.
std::vector<FileChange> NetChanges(std::vector<FileChange> changes) {
  std::erase_if(changes, [](const FileChange& c) { return !c.existed && !c.exists; });
  std::sort(changes.begin(), changes.end(), [](const FileChange& a, const FileChange& b) { return a.path < b.path; });
  return changes;
}

struct Scene {
  const char* what;
  const char* tail;
  const char* fd;  // nullptr: no mailer
  std::function<void(samples::DosTree&)> change_tree;
  std::function<void(MemoryPlatform&)> change_platform;
};

struct Outcome {
  int code = -1;
  std::string output;
  int sleeps = 0;
};

Outcome RunScene(MemoryPlatform& mem, const Scene& s, FileSystem* fs_override, const ChangeList* dry) {
  samples::DosTree tree = samples::StandardSampleSystem();
  if (s.change_tree) s.change_tree(tree);
  tree.WriteTo(mem.fs);
  if (s.fd) mem.sys.env["FD"] = s.fd;
  if (s.change_platform) s.change_platform(mem);
  mem.sys.command_tail = s.tail;
  mem.sys.options.dry_run = dry;
  Platform platform{fs_override ? *fs_override : mem.fs, mem.console, mem.sys};
  RunState state(platform);
  Outcome out;
  out.code = RunLinuxProgram(state);
  out.output = mem.console.output;
  out.sleeps = mem.sys.sleeps;
  return out;
}

TEST(DryRun, LeavesTheDiskAsItWasAndTellsWhatTheRunWritesOnACopy) {
  const Scene scenes[] = {
      {"a whole run", "D:\\ZFAX -H -L -N", "C:\\FD", nullptr, nullptr},
      {"no mailer: the report only", "D:\\ZFAX", nullptr, nullptr, nullptr},
      {"a netmail to a point, no mailer", "D:\\ZFAX -A2:2448/100.1 -NC:\\FD\\NETMAIL", nullptr, nullptr, nullptr},
      {"the history held for three opens", "D:\\ZFAX -H -L -N", "C:\\FD", nullptr,
       [](MemoryPlatform& mem) { mem.fs.Hold("C:\\FD\\INBOUND.HIS", 3); }},
      {"no fax file", "D:\\ZFAX -H -L -N", "C:\\FD",
       [](samples::DosTree& t) { t.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); }, nullptr},
      {"no TEMP directory: a run-time error", "D:\\ZFAX -N", "C:\\FD",
       [](samples::DosTree& t) { t.Remove("D:\\ZFAX\\TEMP"); }, nullptr},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.what);
    MemoryPlatform real;
    Outcome written = RunScene(real, s, nullptr, nullptr);
    std::map<Text, std::string> after_real = real.fs.AllFiles();

    MemoryPlatform fresh;
    samples::DosTree tree = samples::StandardSampleSystem();
    if (s.change_tree) s.change_tree(tree);
    tree.WriteTo(fresh.fs);
    std::map<Text, std::string> before = fresh.fs.AllFiles();

    MemoryPlatform dry;
    OverlayFileSystem overlay(dry.fs);
    Outcome shown = RunScene(dry, s, &overlay, &overlay);

    EXPECT_EQ(dry.fs.AllFiles(), before) << "the dry run wrote";
    EXPECT_EQ(shown.code, written.code);
    EXPECT_EQ(shown.sleeps, written.sleeps) << "waited differently";
    EXPECT_EQ(shown.output, written.output + DryRunSummary(overlay.Changes(), written.code));
    EXPECT_EQ(DescribeChanges(NetChanges(overlay.Changes())), DescribeChanges(Diff(before, after_real)));
  }
}

// --check: a dry run for a service's helper, which keeps its flag unless
// the check ends with 0. It ends as the run would, writes nothing, shows the
// run's own text and no summary, and adds a line only when it fails.
TEST(DryRun, ACheckEndsAsTheRunWouldWritesNothingAndSaysOnlyWhatIsWrong) {
  auto check = [](MemoryPlatform& mem) { mem.sys.options.check = true; };
  const Scene scenes[] = {
      {"a whole run", "D:\\ZFAX -H -L -N", "C:\\FD", nullptr, check},
      {"no fax file", "D:\\ZFAX -H -L -N", "C:\\FD",
       [](samples::DosTree& t) { t.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); }, check},
      {"no history file", "D:\\ZFAX -H -L -N", "C:\\FD", [](samples::DosTree& t) { t.Remove("C:\\FD\\INBOUND.HIS"); },
       check},
      {"no mailer", "D:\\ZFAX -H -L -N", nullptr, nullptr, check},
      {"no TEMP directory: a run-time error", "D:\\ZFAX -N", "C:\\FD",
       [](samples::DosTree& t) { t.Remove("D:\\ZFAX\\TEMP"); }, check},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.what);
    Scene as_run = s;
    as_run.change_platform = nullptr;
    MemoryPlatform real;
    Outcome written = RunScene(real, as_run, nullptr, nullptr);

    MemoryPlatform dry;
    samples::DosTree tree = samples::StandardSampleSystem();
    if (s.change_tree) s.change_tree(tree);
    tree.WriteTo(dry.fs);
    std::map<Text, std::string> before = dry.fs.AllFiles();
    OverlayFileSystem overlay(dry.fs);
    Outcome checked = RunScene(dry, s, &overlay, &overlay);

    EXPECT_EQ(dry.fs.AllFiles(), before) << "the check wrote";
    EXPECT_EQ(checked.code, written.code);
    EXPECT_EQ(checked.output, written.output) << "no summary";
    if (written.code == 0) {
      EXPECT_TRUE(dry.console.diagnostics.empty());
    } else {
      ASSERT_FALSE(dry.console.diagnostics.empty());
      EXPECT_EQ(dry.console.diagnostics.back().first, Severity::kError);
      EXPECT_NE(dry.console.diagnostics.back().second.find("--check: a run would end with exit code " +
                                                           std::to_string(written.code)),
                std::string::npos)
          << dry.console.diagnostics.back().second;
    }
  }
}

TEST(DryRun, HelpAndVersionAnswerWithExitCode0AndRunNothing) {
  MemoryPlatform mem;
  mem.sys.command_tail = "--help";
  mem.sys.options.request = RunOptions::Request::kHelp;
  RunState help(mem.platform());
  EXPECT_EQ(RunLinuxProgram(help), 0);
  EXPECT_EQ(mem.console.output,
            "\xFE FAXCRIER <Path to ZFAX.CFG> [-A<Aka>|-H|-L|-N[<Path>]|-IM|-?]\n"
            "\n"
            "\xFE -A<Aka>     Netmail AKA (From/To)\xFD\n"
            "\xFE -H          Show FAX in the Inbound History\n"
            "\xFE -L          Show FAX in the LastCaller History\n"
            "\xFE -N[<Path>]  Create NetMail (in <Path>)\xFD\n"
            "\xFE -IM         Forces InterMail\n"
            "\n"
            "\xFE \xFDUse if you have no FrontDoor / InterMail\n"
            "\n"
            "\xFE --dry-run   Does the whole run, writes nothing, shows what it would change\n"
            "\xFE --check     As --dry-run without the summary: the exit code tells\n"
            "\xFE --version   Shows the version\n"
            "\n"
            "\xFE Every switch, the environment, the files and the exit codes: man faxcrier\n");
  EXPECT_EQ(mem.console.clears, 0);

  MemoryPlatform ver;
  ver.sys.options.request = RunOptions::Request::kVersion;
  RunState version(ver.platform());
  EXPECT_EQ(RunLinuxProgram(version), 0);
  EXPECT_EQ(ver.console.output, "faxcrier " FAXCRIER_VERSION "\n");
}

}  // namespace
}  // namespace fc
