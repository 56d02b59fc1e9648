// In-memory environment, clock and probe answers for unit tests.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/memory/console.h"
#include "platform/system.h"

namespace fc {

// Probe answers as plain data; the defaults are those of a plain DOS 5.0
// with no multitasker (every probe absent).
class MemoryProbes : public EnvironmentProbes {
 public:
  DesqviewAnswer desqview{0x01, 0};
  uint16_t topview_bx = 0;
  VersionAnswer dos_version{5, 0};
  VersionAnswer windows_enhanced{0x00, 0x00};
  uint8_t doubledos_al = 0;
  uint16_t windows_real_ax = 0x4680;
  TaskSwitcherAnswer task_switcher{0x4B02, 0, 0};
  FarAddress int15{0xF000, 0xF859};
  std::map<uint32_t, uint8_t> memory;  // linear address -> byte (others 0)
  VmixAnswer vmix{0, 0};
  uint16_t drdos_ax = 0x4452;

  DesqviewAnswer DesqviewQuery() override { return desqview; }
  uint16_t TopViewQuery() override { return topview_bx; }
  VersionAnswer DosVersion() override { return dos_version; }
  VersionAnswer WindowsEnhancedCheck() override { return windows_enhanced; }
  uint8_t DoubleDosCheck() override { return doubledos_al; }
  uint16_t WindowsRealCheck() override { return windows_real_ax; }
  TaskSwitcherAnswer TaskSwitcherCheck() override { return task_switcher; }
  FarAddress Int15Vector() override { return int15; }
  void ReadMemory(uint32_t linear, uint8_t* out, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      auto it = memory.find(linear + static_cast<uint32_t>(i));
      out[i] = it == memory.end() ? 0 : it->second;
    }
  }
  VmixAnswer VmixQuery() override { return vmix; }
  uint16_t DrDosQuery() override { return drdos_ax; }
};

class MemorySystem : public System {
 public:
  explicit MemorySystem(MemoryConsole& console) : console_(console) {}

  std::map<std::string, std::string> env;
  Text command_tail;
  DateTime now{1994, 3, 7, 9, 5, 30, 0};  // a fixed clock
  uint64_t slept_ms = 0;                  // the sum of all waits
  int sleeps = 0;
  // Called after each wait, e.g. to release a held file after some waits.
  std::function<void(int sleeps)> on_sleep;
  MemoryProbes probes;
  int handle_limit = 20;
  size_t heap_free = SIZE_MAX;
  // False: a DOS without SHARE, where a deny-all open always succeeds.
  bool share_modes_enforced = true;

  std::string GetEnv(const std::string& name) override {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  Text CommandTail() override { return command_tail; }
  RunOptions options;  // the Linux program's options, as the host would report them
  RunOptions Options() override { return options; }
  DateTime Now() override { return now; }
  // The fake monotonic clock: waits advance it, and so may a test.
  uint32_t elapsed_ms = 0;
  uint32_t ElapsedMs() override { return elapsed_ms; }
  void SleepMs(uint32_t ms) override {
    console_.CheckBreak();
    slept_ms += ms;
    elapsed_ms += ms;
    ++sleeps;
    if (on_sleep) on_sleep(sleeps);
  }
  EnvironmentProbes& Probes() override { return probes; }
  void RaiseHandleLimit(int handles) override {
    if (handle_limit < handles) handle_limit = handles;
  }
  bool ShareModesEnforced() override { return share_modes_enforced; }
  bool HeapCanSupply(size_t bytes) override { return bytes <= heap_free; }
  uint32_t CodeOffset(const void*) override { return 0x00001A2B; }

  // A break arrives as the run asks for the nth time (1-based) whether
  // one is pending: a break at a given step of a loop (0: never).
  int break_at_question = 0;
  int break_questions = 0;  // how often the run has asked
  bool BreakPending() override {
    if (++break_questions == break_at_question) console_.break_pending = true;
    return console_.break_pending && !console_.breaks_ignored;
  }
  void IgnoreBreaks() override { console_.breaks_ignored = true; }

 private:
  MemoryConsole& console_;
};

}  // namespace fc
