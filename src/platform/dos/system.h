// Environment, command tail, clock, waits, handles, heap and the
// environment probes of the DOS program, each from the DOS, BIOS or
// multiplex service it was written for.
#pragma once

#include "platform/console.h"
#include "platform/dos/console.h"
#include "platform/system.h"

namespace fc::dosx {

// The probes ask the real interrupts.
class DosProbes : public EnvironmentProbes {
 public:
  DesqviewAnswer DesqviewQuery() override;
  uint16_t TopViewQuery() override;
  VersionAnswer DosVersion() override;
  VersionAnswer WindowsEnhancedCheck() override;
  uint8_t DoubleDosCheck() override;
  uint16_t WindowsRealCheck() override;
  TaskSwitcherAnswer TaskSwitcherCheck() override;
  FarAddress Int15Vector() override;
  void ReadMemory(uint32_t linear, uint8_t* out, size_t n) override;
  VmixAnswer VmixQuery() override;
  uint16_t DrDosQuery() override;
};

class DosSystem : public System {
 public:
  explicit DosSystem(DosConsole& console) : console_(console) {}

  std::string GetEnv(const std::string& name) override;
  Text CommandTail() override;
  DateTime Now() override;
  uint32_t ElapsedMs() override;
  void SleepMs(uint32_t ms) override;
  EnvironmentProbes& Probes() override { return probes_; }
  void RaiseHandleLimit(int handles) override;
  bool ShareModesEnforced() override;
  bool HeapCanSupply(size_t bytes) override;
  uint32_t CodeOffset(const void* code_address) override;
  bool BreakPending() override { return console_.BreakPending(); }
  void IgnoreBreaks() override { console_.IgnoreBreaks(); }

 private:
  // The BIOS tick count since the first call, past midnight too.
  uint32_t Ticks();

  DosConsole& console_;
  DosProbes probes_;
  bool ticks_started_ = false;
  uint32_t last_tick_ = 0;
  uint32_t tick_base_ = 0;
};

}  // namespace fc::dosx
