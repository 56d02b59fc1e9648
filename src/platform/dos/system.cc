#include "platform/dos/system.h"

#include "platform/dos/heap.h"
#include "platform/dos/layout.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/transfer.h"
#include "platform/exit_codes.h"

namespace fc::dosx {

// The start-up's assembly ends with these before any C++ runs.
static_assert(EXIT_NO_WAY == exit_code::kNoWay && EXIT_NO_MEMORY == exit_code::kNoMemory);
namespace {

constexpr uint32_t kTickCount = 0x46C;         // 0040:006C, ticks since midnight
constexpr uint32_t kTicksPerDay = 0x1800B0;    // where the BIOS count wraps
// 1193180 / 65536 ticks a second: 10000 ms are 182.0648 ticks.
constexpr uint64_t kMsPer1e6Ticks = 54925494;  // ms for a million ticks

uint32_t Psp() { return Linear(PspSegment(), 0); }

// One interrupt with the registers a probe sets; gives all it returned.
Registers Ask(uint8_t n, uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
  Registers r;
  r.eax = eax;
  r.ebx = ebx;
  r.ecx = ecx;
  r.edx = edx;
  Interrupt(n, r);
  return r;
}

}  // namespace

EnvironmentProbes::DesqviewAnswer DosProbes::DesqviewQuery() {
  Registers r = Ask(0x21, 0x2B01, 0, 0x4445, 0x5351);
  return {r.al(), r.bx()};
}

uint16_t DosProbes::TopViewQuery() { return Ask(0x15, 0x1022, 0).bx(); }

EnvironmentProbes::VersionAnswer DosProbes::DosVersion() {
  Registers r = Ask(0x21, 0x3000);
  return {r.al(), r.ah()};
}

EnvironmentProbes::VersionAnswer DosProbes::WindowsEnhancedCheck() {
  Registers r = Ask(0x2F, 0x1600);
  return {r.al(), r.ah()};
}

uint8_t DosProbes::DoubleDosCheck() { return Ask(0x21, 0xF400).al(); }

uint16_t DosProbes::WindowsRealCheck() { return Ask(0x2F, 0x4680).ax(); }

EnvironmentProbes::TaskSwitcherAnswer DosProbes::TaskSwitcherCheck() {
  Registers r;
  r.eax = 0x4B02;
  r.ebx = 0;
  r.es = 0;
  r.edi = 0;
  Interrupt(0x2F, r);
  return {r.ax(), r.es, static_cast<uint16_t>(r.edi)};
}

EnvironmentProbes::FarAddress DosProbes::Int15Vector() {
  Registers r = Ask(0x21, 0x3515);
  return {r.es, r.bx()};
}

void DosProbes::ReadMemory(uint32_t linear, uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = PeekByte((linear + i) & 0xFFFFF);
}

EnvironmentProbes::VmixAnswer DosProbes::VmixQuery() {
  Registers r = Ask(0x15, 0x0000);
  return {r.ax(), r.dx()};
}

uint16_t DosProbes::DrDosQuery() { return Ask(0x21, 0x4452).ax(); }

// The environment block that the PSP names: "NAME=value" strings, an
// empty one at the end.
std::string DosSystem::GetEnv(const std::string& name) {
  uint32_t env = Linear(EnvironmentSegment(), 0);
  uint32_t at = env;
  for (int guard = 0; guard < 32768 && PeekByte(at) != 0; ++guard) {
    std::string entry;
    while (char c = static_cast<char>(PeekByte(at))) {
      entry += c;
      ++at;
    }
    ++at;
    if (entry.size() > name.size() && entry[name.size()] == '=' && entry.compare(0, name.size(), name) == 0)
      return entry.substr(name.size() + 1);
  }
  return std::string();
}

// PSP:80h holds the tail's length, PSP:81h its text up to the CR.
Text DosSystem::CommandTail() {
  uint8_t length = PeekByte(Psp() + PSP_TAIL_LENGTH);
  Text tail;
  for (uint8_t i = 0; i < length && i < 127; ++i) {
    char c = static_cast<char>(PeekByte(Psp() + PSP_TAIL + i));
    if (c == '\r') break;
    tail += c;
  }
  return tail;
}

// The date is read again after the time, so a run at midnight does not
// pair the new time with the old date.
DateTime DosSystem::Now() {
  DateTime now;
  for (int attempt = 0; attempt < 3; ++attempt) {
    Registers date = Ask(0x21, 0x2A00);
    Registers time = Ask(0x21, 0x2C00);
    Registers again = Ask(0x21, 0x2A00);
    now.year = date.cx();
    now.month = static_cast<uint8_t>(date.dx() >> 8);
    now.day = static_cast<uint8_t>(date.dx());
    now.hour = static_cast<uint8_t>(time.cx() >> 8);
    now.minute = static_cast<uint8_t>(time.cx());
    now.second = static_cast<uint8_t>(time.dx() >> 8);
    now.hundredths = static_cast<uint8_t>(time.dx());
    if (again.dx() == date.dx() && again.cx() == date.cx()) break;
  }
  return now;
}

// A read of the clock does not wait: the tick count is as fresh as the
// last interrupt the BIOS served (at the latest during the last DOS
// call). Waiting here for the next timer tick cost a run up to 55 ms at
// every clock read on the raw and VCPI ways; only a sleep waits for it.
uint32_t DosSystem::Ticks() {
  uint32_t now = PeekDword(kTickCount);
  if (!ticks_started_) {
    ticks_started_ = true;
    last_tick_ = now;
  }
  if (now < last_tick_) tick_base_ += kTicksPerDay;  // past midnight
  last_tick_ = now;
  return tick_base_ + now;
}

uint32_t DosSystem::ElapsedMs() {
  return static_cast<uint32_t>(uint64_t{Ticks()} * kMsPer1e6Ticks / 1000000);
}

// Waits on the BIOS tick count itself, so a wait lasts its time on any
// CPU; a Ctrl-Break met meanwhile ends the run.
void DosSystem::SleepMs(uint32_t ms) {
  console_.CheckBreak();
  const uint32_t start = ElapsedMs();
  while (ElapsedMs() - start < ms) {
    LetInterruptsIn();  // until the next interrupt, the timer's at the latest
    Ask(0x28, 0);  // DOS idle: background programs may work meanwhile
    console_.KeyWaiting();  // notes a Ctrl-C or Ctrl-Break key and acts on it
  }
}

// DOS takes the process's handles from the table the PSP names: 255
// entries in conventional memory (transfer.h), the inherited ones first.
void DosSystem::RaiseHandleLimit(int handles) {
  if (handles > 255) handles = 255;
  if (PeekWord(Psp() + PSP_HANDLE_COUNT) >= handles) return;
  const uint32_t table = HandleTableLinear();
  uint16_t count = PeekWord(Psp() + PSP_HANDLE_COUNT);
  uint32_t current = Linear(PeekWord(Psp() + PSP_HANDLE_TABLE + 2), PeekWord(Psp() + PSP_HANDLE_TABLE));
  for (uint16_t i = 0; i < 255; ++i) PokeByte(table + i, i < count ? PeekByte(current + i) : 0xFF);
  PokeWord(Psp() + PSP_HANDLE_TABLE, static_cast<uint16_t>(table & 15));
  PokeWord(Psp() + PSP_HANDLE_TABLE + 2, static_cast<uint16_t>(table >> 4));
  PokeWord(Psp() + PSP_HANDLE_COUNT, static_cast<uint16_t>(handles));
}

// SHARE answers the multiplex call 1000h with AL = FFh.
bool DosSystem::ShareModesEnforced() { return Ask(0x2F, 0x1000).al() == 0xFF; }

bool DosSystem::HeapCanSupply(size_t bytes) { return HeapCanAllocate(bytes); }

// The program is linked at offset 0 of its image: an address is its
// offset from the image's start, as the run-time error line shows it.
uint32_t DosSystem::CodeOffset(const void* code_address) { return reinterpret_cast<uint32_t>(code_address); }

}  // namespace fc::dosx
