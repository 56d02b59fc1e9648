#include "support/environment.h"

#include <gtest/gtest.h>

#include <functional>

#include "driver/run_state.h"
#include "platform/memory/platform.h"

namespace fc {
namespace {

struct EnvironmentCase {
  const char* name;
  std::function<void(MemorySystem&)> set_up;
  uint8_t kind;
  const char* line;  // what follows "■■■ " in the banner
};

void Put(MemoryProbes& p, uint32_t linear, const char* bytes) {
  for (size_t i = 0; bytes[i]; ++i) p.memory[linear + static_cast<uint32_t>(i)] = static_cast<uint8_t>(bytes[i]);
}

const EnvironmentCase kCases[] = {
    {"plain DOS 5.0", [](MemorySystem&) {}, 0, "DOS 5.0 + "},
    {"plain DOS 6.22", [](MemorySystem& s) { s.probes.dos_version = {6, 22}; }, 0, "DOS 6.22 + "},
    {"DOS minor 20", [](MemorySystem& s) { s.probes.dos_version = {6, 20}; }, 0, "DOS 6.20 + "},
    {"DESQview 2.26", [](MemorySystem& s) { s.probes.desqview = {0x00, 0x021A}; }, 1, "DOS 5.0 + DESQview v2.26"},
    {"DESQview 2.25 is too old", [](MemorySystem& s) { s.probes.desqview = {0x00, 0x0219}; }, 0, "DOS 5.0 + "},
    {"DESQview answer with AL FF", [](MemorySystem& s) { s.probes.desqview = {0xFF, 0x0300}; }, 0, "DOS 5.0 + "},
    {"old DESQview leaves it to later probes",
     [](MemorySystem& s) {
       s.probes.desqview = {0x00, 0x0219};
       s.probes.windows_enhanced = {3, 10};
     },
     4, "DOS 5.0 + Windows v3.10 in Enhanced Mode"},
    {"DESQview wins over Windows",
     [](MemorySystem& s) {
       s.probes.desqview = {0x00, 0x0250};
       s.probes.windows_enhanced = {3, 10};
     },
     1, "DOS 5.0 + DESQview v2.80"},
    {"TopView answer 0A01", [](MemorySystem& s) { s.probes.topview_bx = 0x0A01; }, 2,
     "DOS 5.0 + TaskView, DESQview 2.00-2.25, OmniView, or Compatible"},
    {"TopView answer 0001", [](MemorySystem& s) { s.probes.topview_bx = 0x0001; }, 2,
     "DOS 5.0 + TaskView, DESQview 2.00-2.25, OmniView, or Compatible"},
    {"TopView with a version", [](MemorySystem& s) { s.probes.topview_bx = 0x0201; }, 2, "DOS 5.0 + TopView v1.2"},
    {"OS/2 2.30", [](MemorySystem& s) { s.probes.dos_version = {20, 30}; }, 3, "OS/2 v2.3"},
    {"OS/2 2.00", [](MemorySystem& s) { s.probes.dos_version = {20, 0}; }, 3, "OS/2 v2.0"},
    {"DOS major 10 is not OS/2", [](MemorySystem& s) { s.probes.dos_version = {10, 0}; }, 0, "DOS 10.0 + "},
    {"Windows enhanced shows no major", [](MemorySystem& s) { s.probes.windows_enhanced = {4, 0}; }, 4,
     "DOS 5.0 + Windows v3.0 in Enhanced Mode"},
    {"enhanced check AL 80", [](MemorySystem& s) { s.probes.windows_enhanced = {0x80, 3}; }, 0, "DOS 5.0 + "},
    {"enhanced check AL 01", [](MemorySystem& s) { s.probes.windows_enhanced = {0x01, 3}; }, 0, "DOS 5.0 + "},
    {"enhanced check AL FF", [](MemorySystem& s) { s.probes.windows_enhanced = {0xFF, 3}; }, 0, "DOS 5.0 + "},
    {"DoubleDOS AL 1", [](MemorySystem& s) { s.probes.doubledos_al = 1; }, 5, "DOS 5.0 + DoubleDOS"},
    {"DoubleDOS AL 2", [](MemorySystem& s) { s.probes.doubledos_al = 2; }, 5, "DOS 5.0 + DoubleDOS"},
    {"DoubleDOS AL 3 is absent", [](MemorySystem& s) { s.probes.doubledos_al = 3; }, 0, "DOS 5.0 + "},
    {"Windows real mode", [](MemorySystem& s) { s.probes.windows_real_ax = 0; }, 6,
     "DOS 5.0 + Windows 2.xx or 3.x in Real or Standard Mode"},
    {"task switcher", [](MemorySystem& s) { s.probes.task_switcher = {0, 0x1234, 0}; }, 7,
     "DOS 5.0 + DOS 5.0 Task Switcher or Compatible"},
    {"task switcher by DI alone", [](MemorySystem& s) { s.probes.task_switcher = {0, 0, 0x10}; }, 7,
     "DOS 5.0 + DOS 5.0 Task Switcher or Compatible"},
    {"task switcher without an address", [](MemorySystem& s) { s.probes.task_switcher = {0, 0, 0}; }, 0,
     "DOS 5.0 + "},
    {"MultiDos Plus across a segment",
     [](MemorySystem& s) {
       s.probes.int15 = {0x1000, 0x0003};
       Put(s.probes, 0x10003 - 5, "MDOS+");
     },
     8, "DOS 5.0 + MultiDos Plus"},
    {"MultiDos Plus name elsewhere",
     [](MemorySystem& s) {
       s.probes.int15 = {0x1000, 0x0003};
       Put(s.probes, 0x10003 - 4, "MDOS+");
     },
     0, "DOS 5.0 + "},
    {"VMiX", [](MemorySystem& s) { s.probes.vmix = {0x0102, 0x0798}; }, 9, "DOS 5.0 + VMiX v1.2"},
    {"Windows NT", [](MemorySystem& s) { s.probes.dos_version = {30, 0}; }, 10, "Windows NT"},
    {"Novell DOS VER 7",
     [](MemorySystem& s) {
       s.probes.drdos_ax = 0x1072;
       s.env["VER"] = "7";
     },
     0, "Novell DOS 7.0 + "},
    {"Novell DOS VER 7.0",
     [](MemorySystem& s) {
       s.probes.drdos_ax = 0x1072;
       s.env["VER"] = "7.0";
     },
     0, "Novell DOS 7.0 + "},
    {"Novell DOS without VER", [](MemorySystem& s) { s.probes.drdos_ax = 0x1072; }, 0, "Novell DOS .0 + "},
    {"Novell DOS with a long VER",
     [](MemorySystem& s) {
       s.probes.drdos_ax = 0x1072;
       s.env["VER"] = std::string(60, '7');
     },
     0, "Novell DOS 777777777777777777777777777777777777777 + "},
    {"another DR-DOS answer", [](MemorySystem& s) {
       s.probes.drdos_ax = 0x1071;
       s.env["VER"] = "7";
     },
     0, "DOS 5.0 + "},
};

TEST(EnvironmentLine, ShowsWhatTheProbesFindInTheirOrder) {
  for (const auto& c : kCases) {
    MemoryPlatform mem;
    c.set_up(mem.sys);
    RunState state(mem.platform());
    DetectMultitasker(state);
    EXPECT_EQ(state.MultitaskerKind, c.kind) << c.name;
    ShowEnvironmentLine(state);
    EXPECT_EQ(mem.console.output, std::string(c.line) + "\n") << c.name;
  }
}

TEST(EnvironmentLine, EndsWithPlusAndBlankWhenNothingIsFound) {
  MemoryPlatform mem;
  mem.sys.probes.dos_version = {6, 22};
  RunState state(mem.platform());
  DetectMultitasker(state);
  ShowEnvironmentLine(state);
  ASSERT_GE(mem.console.output.size(), 3u);
  EXPECT_EQ(mem.console.output.substr(mem.console.output.size() - 3), "+ \n");
}

TEST(MultitaskerVersion, AsksThePlatformAgainOnEveryCall) {
  MemoryPlatform mem;
  mem.sys.probes.desqview = {0x00, 0x021A};
  RunState state(mem.platform());
  DetectMultitasker(state);
  EXPECT_EQ(MultitaskerVersion(mem.sys.Probes(), state.MultitaskerKind), 0x021A);
  mem.sys.probes.desqview = {0x00, 0x0300};
  EXPECT_EQ(MultitaskerVersion(mem.sys.Probes(), state.MultitaskerKind), 0x0300);
}

TEST(MultitaskerVersion, IsZeroForKindsWithoutAVersion) {
  MemoryPlatform mem;
  mem.sys.probes.doubledos_al = 1;
  mem.sys.probes.desqview = {0x00, 0x0100};  // an old DESQview answer is not asked again
  RunState state(mem.platform());
  DetectMultitasker(state);
  EXPECT_EQ(MultitaskerVersion(mem.sys.Probes(), state.MultitaskerKind), 0);
}

TEST(DosVersionText, IsNotComputedUnderOs2) {
  MemoryPlatform mem;
  mem.sys.probes.dos_version = {20, 30};
  mem.sys.probes.drdos_ax = 0x1072;  // would show Novell DOS
  RunState state(mem.platform());
  DetectMultitasker(state);
  ShowEnvironmentLine(state);
  EXPECT_EQ(mem.console.output, "OS/2 v2.3\n");
}

}  // namespace
}  // namespace fc
