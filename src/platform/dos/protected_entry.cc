// What the start-up code (start.S) calls in protected mode: the gate of
// the way it chose and the static constructors before main(), the process
// end with main()'s status, and the run-time error of a CPU fault.
#include <cstdint>

#include "platform/dos/gate.h"
#include "platform/dos/real_mode.h"
#include "platform/run_end.h"

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];

// The static constructors: FAXCRIER.EXE has none (the program keeps no
// static object that needs one, and its .init_array is empty), but
// FSCHECK.EXE, linked from the same start-up, registers its test cases
// through them.
void DosPrepare() {
  fc::dosx::InstallGate();
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
}

[[noreturn]] void DosExit(int status) { fc::dosx::ExitProcess(static_cast<uint8_t>(status)); }

// A fault of the program itself: a division by zero is run-time error
// 200, any other fault 216, at the faulting instruction.
[[noreturn]] void DosCpuFault(uint32_t vector, uint32_t eip) {
  fc::RaiseRuntimeErrorAt(vector == 0 ? 200 : 216, reinterpret_cast<const void*>(eip));
}

}  // extern "C"
