#include "platform/dos/stack_guard.h"

#include "platform/dos/real_mode.h"
#include "platform/dos/runtime_errors.h"
#include "platform/run_end.h"

extern "C" char __stack_bottom[], __stack_limit[];

namespace fc::dosx {
namespace {

constexpr uint32_t kMark = 0x5AC3E11Fu;
constexpr int kMarks = 4;  // sixteen bytes right below the limit
// What the end of a run needs at least, once the guard has raised it.
constexpr uint32_t kLastBytes = 256;

struct Guard {
  const char* limit = __stack_limit;
  bool tripped = false;
};

Guard g_guard;  // the program's one stack

uint32_t* Marks() { return reinterpret_cast<uint32_t*>(__stack_limit) - kMarks; }

bool MarksWhole() {
  for (int i = 0; i < kMarks; ++i)
    if (Marks()[i] != kMark) return false;
  return true;
}

uint32_t StackPointer() {
  uint32_t esp;
  asm volatile("mov %%esp, %0" : "=r"(esp));
  return esp;
}

}  // namespace

void ArmStackGuard() {
  for (int i = 0; i < kMarks; ++i) Marks()[i] = kMark;
}

// The end of the run goes on in the reserve, down to its last bytes.
void TripGuard() {
  g_guard.tripped = true;
  g_guard.limit = __stack_bottom + kLastBytes;
}

__attribute__((noinline)) void CheckStack() {
  const uint32_t esp = StackPointer();
  if (esp >= reinterpret_cast<uint32_t>(g_guard.limit) && (g_guard.tripped || MarksWhole())) return;
  if (g_guard.tripped) ExitProcess(kStackOverflow);
  TripGuard();
  RaiseRuntimeErrorAt(kStackOverflow, __builtin_extract_return_addr(__builtin_return_address(0)));
}

void EndInReserveIfThere() {
  if (!g_guard.tripped && StackPointer() < reinterpret_cast<uint32_t>(__stack_limit)) TripGuard();
}

}  // namespace fc::dosx
