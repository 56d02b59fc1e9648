// Whole runs on the sample system with one of the fax software's files
// spoiled: each ends with its own code, and none leaves a report behind.
#include <gtest/gtest.h>

#include <functional>

#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "fax_files.h"
#include "platform/memory/platform.h"
#include "sample_system.h"

namespace fc {
namespace {

using samples::BuildFaxConfig;
using samples::BuildFaxLog;
using samples::DosTree;
using samples::SampleFaxes;

constexpr char kCfg[] = "D:\\ZFAX\\ZFAX.CFG";
constexpr char kLog[] = "D:\\ZFAX\\ZFAXIN.LOG";

struct BadInput {
  const char* name;
  std::function<void(DosTree&)> spoil;
  int code;
  bool runtime_error;
  const char* last_line;  // the console's last line before the end, or nullptr
  std::function<void(MemoryFileSystem&)> fault = nullptr;  // applied once the tree is on the disk
};

void PutLog(DosTree& t, const std::string& bytes) { t.Put(kLog, bytes); }

const BadInput kBadInputs[] = {
    {"a log shorter than its header", [](DosTree& t) { PutLog(t, BuildFaxLog({}).substr(0, 15)); }, 100, true,
     "\xFE Reading ZFAX "},
    {"a log of only its header", [](DosTree& t) { PutLog(t, BuildFaxLog({})); }, 5, false,
     "\xFE When this does not work, add a Delay befor ZFAX"},
    {"a log of 259 bytes", [](DosTree& t) { PutLog(t, BuildFaxLog(SampleFaxes(), 1).substr(0, 259)); }, 5, false,
     "\xFE When this does not work, add a Delay befor ZFAX"},
    {"a log with RecCnt 0", [](DosTree& t) { PutLog(t, BuildFaxLog(SampleFaxes(), 0)); }, 100, true,
     "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG"},
    {"a log with RecCnt beyond its records", [](DosTree& t) { PutLog(t, BuildFaxLog(SampleFaxes(), 4)); }, 100,
     true, "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG"},
    {"a log whose last record is cut", [](DosTree& t) { PutLog(t, BuildFaxLog(SampleFaxes()).substr(0, 750)); },
     100, true, "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG"},
    {"a log with a lower-case signature",
     [](DosTree& t) { PutLog(t, BuildFaxLog(SampleFaxes(), std::nullopt, 0x0310, "zyxel")); }, 1, false,
     "! No ZFAX 3.00 - 3.1x Logfile or ZyXEL change Logfile Structures"},
    {"a log of version 3.17",
     [](DosTree& t) { PutLog(t, BuildFaxLog(SampleFaxes(), std::nullopt, 0x0311)); }, 1, false,
     "! No ZFAX 3.00 - 3.1x Logfile or ZyXEL change Logfile Structures"},
    {"no log", [](DosTree& t) { t.Remove(kLog); }, 1, false, "\xFE D:\\ZFAX\\ZFAXIN.LOG not found"},
    {"a log gone between its look-up and its open", [](DosTree&) {}, 4, false, "\xFE Exiting with Errorlevel 4",
     [](MemoryFileSystem& fs) { fs.FailNth(MemoryFileSystem::Op::kOpen, "ZFAXIN.LOG", 1, dos::kFileNotFound); }},
    {"a 3.16 config of 1267 bytes", [](DosTree& t) { t.Put(kCfg, BuildFaxConfig(0x0310, "D:\\ZFAX", 1267)); },
     100, true, "\xFE Reading ZFAX 3.16 config"},
    {"a config of one byte", [](DosTree& t) { t.Put(kCfg, "\x10"); }, 100, true, nullptr},
    {"a config of version 3.18", [](DosTree& t) { t.Put(kCfg, BuildFaxConfig(0x0312)); }, 1, false,
     "! No ZFAX 3.00 - 3.12 Configurationfile"},
    {"no config", [](DosTree& t) { t.Remove(kCfg); }, 1, false, "\xFE ZFaxConfig D:\\ZFAX\\ZFAX.CFG not found"},
    {"a config naming a directory without a log",
     [](DosTree& t) { t.Put(kCfg, BuildFaxConfig(0x0310, "D:\\ELSEWHERE")); }, 1, false,
     "\xFE D:\\ELSEWHERE\\ZFAXIN.LOG not found"},
    {"no fax file", [](DosTree& t) { t.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX"); }, 2, false,
     "\xFE What's going on ? - The FaxFile was not Found"},
    {"a hidden fax file",
     [](DosTree& t) { t.files["D:\\ZFAX\\INFAX\\FAX00012.FAX"].attributes = dos::kAttrHidden | dos::kAttrArchive; },
     2, false, "\xFE What's going on ? - The FaxFile was not Found"},
    {"a system fax file",
     [](DosTree& t) { t.files["D:\\ZFAX\\INFAX\\FAX00012.FAX"].attributes = dos::kAttrSystem; }, 2, false,
     "\xFE What's going on ? - The FaxFile was not Found"},
    {"a directory in place of the fax file",
     [](DosTree& t) {
       t.Remove("D:\\ZFAX\\INFAX\\FAX00012.FAX");
       t.Dir("D:\\ZFAX\\INFAX\\FAX00012.FAX");
     },
     2, false, "\xFE What's going on ? - The FaxFile was not Found"},
    {"no TEMP directory", [](DosTree& t) { t.Remove("D:\\ZFAX\\TEMP"); }, 3, true, nullptr},
    // A look that fails in itself is no missing file: it ends as what it is.
    {"a general failure at the look for ZFAX.CFG", [](DosTree&) {}, 31, true, nullptr,
     [](MemoryFileSystem& fs) { fs.FailNth(MemoryFileSystem::Op::kSearch, "ZFAX.CFG", 1, 31); }},
    {"handles run out at the look for ZFAXIN.LOG", [](DosTree&) {}, 4, true, "\xFE Reading ZFAX 3.16 config",
     [](MemoryFileSystem& fs) { fs.FailNth(MemoryFileSystem::Op::kSearch, "ZFAXIN.LOG", 1, dos::kTooManyOpenFiles); }},
    {"memory running out at the look for the fax file", [](DosTree&) {}, 8, true, "\xFE Loading D:\\ZFAX\\ZFAXIN.LOG",
     [](MemoryFileSystem& fs) { fs.FailNth(MemoryFileSystem::Op::kSearch, "FAX00012.FAX", 1, dos::kNotEnoughMemory); }},
};

TEST(BadFaxFiles, EndTheRunWithTheirOwnCodeAndWriteNoReport) {
  for (const BadInput& c : kBadInputs) {
    SCOPED_TRACE(c.name);
    DosTree tree = samples::StandardSampleSystem();
    c.spoil(tree);
    MemoryPlatform mem;
    tree.WriteTo(mem.fs);
    if (c.fault) c.fault(mem.fs);
    mem.sys.command_tail = "D:\\ZFAX -H -L -N";
    RunState state(mem.platform());
    EXPECT_EQ(RunFaxCrier(state), c.code);
    EXPECT_EQ(mem.console.output.find("Runtime error ") != std::string::npos, c.runtime_error) << mem.console.output;
    EXPECT_FALSE(mem.fs.Exists("D:\\ZFAX\\TEMP\\ZF.TMP"));
    if (c.last_line) {
      std::vector<std::string> lines = mem.console.Lines();
      // A run-time error writes its report behind the last text of ours.
      bool found = false;
      for (size_t i = lines.size() >= 2 ? lines.size() - 2 : 0; i < lines.size(); ++i)
        found = found || lines[i].starts_with(c.last_line);
      EXPECT_TRUE(found) << mem.console.output;
    }
  }
}

TEST(BadFaxFiles, ALookThatFailsInItselfIsToldOnStandardErrorAsWhatItIs) {
  MemoryPlatform mem;
  samples::StandardSampleSystem().WriteTo(mem.fs);
  mem.fs.FailNth(MemoryFileSystem::Op::kSearch, "FAX00012.FAX", 1, dos::kNotEnoughMemory);
  mem.sys.command_tail = "D:\\ZFAX";
  RunState state(mem.platform());
  EXPECT_EQ(RunFaxCrier(state), 8);
  EXPECT_EQ(mem.console.output.find("FaxFile was not Found"), std::string::npos) << mem.console.output;
  ASSERT_EQ(mem.console.diagnostics.size(), 1u);
  EXPECT_EQ(mem.console.diagnostics[0].second, "looking for D:\\Zfax\\Infax\\Fax00012.Fax: not enough memory");
}

TEST(BadFaxFiles, TheSampleSystemItselfRunsToTheEnd) {
  MemoryPlatform mem;
  samples::StandardSampleSystem().WriteTo(mem.fs);
  mem.sys.command_tail = "D:\\ZFAX";
  RunState state(mem.platform());
  EXPECT_EQ(RunFaxCrier(state), 0) << mem.console.output;
  EXPECT_TRUE(mem.fs.Exists("D:\\ZFAX\\TEMP\\ZF.TMP"));
  EXPECT_EQ(state.fax.FaxFileSize, static_cast<int32_t>(samples::kSampleFaxSize));
}

}  // namespace
}  // namespace fc
