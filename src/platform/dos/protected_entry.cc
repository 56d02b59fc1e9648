// What the start-up code (start.S) calls in protected mode: the stack's
// guard and the static constructors before main(), the process
// end with main()'s status, and the run-time error of a CPU fault.
#include <cstdint>

#include "platform/dos/real_mode.h"
#include "platform/dos/runtime_errors.h"
#include "platform/dos/stack_guard.h"
#include "platform/run_end.h"

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];

// The static constructors: FAXCRIER.EXE has none (the program keeps no
// static object that needs one, and its .init_array is empty), but
// FSCHECK.EXE, linked from the same start-up, registers its test cases
// through them.
void DosPrepare() {
  fc::dosx::ArmStackGuard();
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
}

[[noreturn]] void DosExit(int status) { fc::dosx::ExitProcess(static_cast<uint8_t>(status)); }

// A fault of the program itself: a division by zero is run-time error
// 200, any other fault 216, at the faulting instruction. The handlers
// (handlers.S, dpmi.S) call it on the program's stack, or on the stack's
// reserve when the fault left the stack pointer outside the stack. The
// end of the run then runs the exit procedures and writes the error's
// line; should it meet faults of its own again and again (a program
// written over), the process ends at once with the first one's code.
[[noreturn]] void DosCpuFault(uint32_t vector, uint32_t eip) {
  constexpr int kFaultsAtMost = 4;
  static int faults = 0;
  static int first_code = 0;
  const int code = vector == 0 ? fc::dosx::kDivisionByZero : fc::dosx::kGeneralFault;
  if (faults++ == 0) first_code = code;
  if (faults > kFaultsAtMost) fc::dosx::ExitProcess(static_cast<uint8_t>(first_code));
  fc::dosx::EndInReserveIfThere();
  fc::RaiseRuntimeErrorAt(code, reinterpret_cast<const void*>(eip));
}

}  // extern "C"
