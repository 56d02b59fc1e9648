// Environment, clock, waiting, handles and probes on the host.
#pragma once

#include "platform/console.h"
#include "platform/host/signals.h"
#include "platform/system.h"

namespace fc {

// The DOS, BIOS and multiplex services do not exist on the host: every
// probe answers "absent"; DOS reports version 5.0, no Novell DOS.
class HostProbes : public EnvironmentProbes {
 public:
  DesqviewAnswer DesqviewQuery() override { return {0x01, 0}; }
  uint16_t TopViewQuery() override { return 0; }
  VersionAnswer DosVersion() override { return {5, 0}; }
  VersionAnswer WindowsEnhancedCheck() override { return {0x00, 0x00}; }
  uint8_t DoubleDosCheck() override { return 0; }
  uint16_t WindowsRealCheck() override { return 0x4680; }
  TaskSwitcherAnswer TaskSwitcherCheck() override { return {0x4B02, 0, 0}; }
  FarAddress Int15Vector() override { return {0xF000, 0xF859}; }
  void ReadMemory(uint32_t linear, uint8_t* out, size_t n) override;
  VmixAnswer VmixQuery() override { return {0, 0}; }
  uint16_t DrDosQuery() override { return 0x4452; }
};

class HostSystem : public System {
 public:
  HostSystem(Console& console, Text command_tail, RunOptions options = {})
      : console_(console), command_tail_(std::move(command_tail)), options_(options) {}

  std::string GetEnv(const std::string& name) override;
  Text CommandTail() override { return command_tail_; }
  RunOptions Options() override { return options_; }
  DateTime Now() override;
  void SleepMs(uint32_t ms) override;
  EnvironmentProbes& Probes() override { return probes_; }
  void RaiseHandleLimit(int handles) override;
  bool ShareModesEnforced() override { return true; }
  uint32_t ElapsedMs() override;
  bool HeapCanSupply(size_t) override { return true; }
  uint32_t CodeOffset(const void* code_address) override;
  bool BreakPending() override { return BreakArrived(); }
  void IgnoreBreaks() override { IgnoreBreaksFromNowOn(); }

 private:
  Console& console_;
  Text command_tail_;
  RunOptions options_;
  HostProbes probes_;
};

}  // namespace fc
