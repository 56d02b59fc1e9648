// FAULTCRI.EXE, for the DOS tests: FAXCRIER.EXE's sources, start-up and
// platform with this entry in place of the program's. It starts a run as
// the program does (the run state, the finisher that runs the exit
// procedures and writes the run-time error's line), registers an exit
// procedure that says it ran, and then does what its one parameter names:
//
//   DIVIDE     an integer division by zero
//   UD2        an invalid opcode
//   SELECTOR   a segment register loaded with a selector that is none
//   NULLCALL   a call through a null function pointer
//   FAR        a write far above every mapped or described address
//   WILDSTACK  an invalid opcode with the stack pointer outside the stack
//              (16 bytes below the image: memory in every way)
//   NOSTACK    an invalid opcode with the stack pointer where no memory is
//   DOUBLE     a general protection fault whose handler cannot be entered
//              (raw and VCPI: its gate's selector made one past the GDT):
//              a double fault
//   STACK      a recursion without end that allocates at every level
//   HEAP       a heap's free block written over, then an allocation
//   EXHAUST    allocations kept until the heap gives out
//
// Never part of FAXCRIER.EXE.
#include <cstdint>

#include "driver/run_state.h"
#include "platform/dos/layout.h"
#include "platform/program_platform.h"
#include "platform/run_end.h"
#include "support/program_end.h"

extern "C" {
extern uint8_t dos_idt[];  // the raw and VCPI ways' IDT
extern uint8_t dos_way;
}

namespace {

using fc::RunState;
using fc::Text;

volatile int g_zero = 0;
Text* volatile g_kept = nullptr;
void (*volatile g_null_procedure)() = nullptr;

// Deeper than any stack holds.
[[gnu::noinline]] int Deeper(int depth) {
  if (depth == 1 << 30) return 0;
  Text* level = new Text(40, 'x');
  int below = Deeper(depth + 1);
  delete level;
  return below + depth;
}

// A block given back, then written over where the heap keeps its size
// and its link to the next free block; then a block larger than any hole
// that lies before it.
void BreakTheHeap() {
  auto* block = new uint32_t[8];
  delete[] block;
  block[-2] = 3;
  block[-1] = 0x7FFFFFF0u;
  delete[] new uint32_t[4096];
}

void Fault(void* context) {
  RunState& state = *static_cast<RunState*>(context);
  state.exit_chain.Register([&state] { state.os.console.WriteLine("exit procedure ran"); });
  const Text kind = state.params.empty() ? Text() : state.params[0];
  if (kind == "DIVIDE") asm volatile("xor %%edx, %%edx\n\tmov $1, %%eax\n\tdivl %0" : : "m"(g_zero) : "eax", "edx");
  if (kind == "UD2") asm volatile("ud2");
  if (kind == "SELECTOR") asm volatile("mov $0xFFF8, %%ax\n\tmov %%ax, %%es" ::: "eax", "memory");
  if (kind == "NULLCALL") g_null_procedure();
  if (kind == "FAR") *reinterpret_cast<volatile uint32_t*>(0x7FF00000u) = 1;
  if (kind == "WILDSTACK") asm volatile("mov %%esp, %%eax\n\tmov $0xFFFFFFF0, %%esp\n\tud2\n\tmov %%eax, %%esp" ::: "eax", "memory");
  if (kind == "NOSTACK") asm volatile("mov %%esp, %%eax\n\tmov $0x7FF00000, %%esp\n\tud2\n\tmov %%eax, %%esp" ::: "eax", "memory");
  if (kind == "DOUBLE") {
    if (dos_way != WAY_DPMI) dos_idt[13 * 8 + 2] = GDT_ENTRIES * 8;
    asm volatile("mov $0xFFF8, %%ax\n\tmov %%ax, %%es" ::: "eax", "memory");
  }
  if (kind == "STACK") state.os.console.WriteLine(Text(1, static_cast<char>(Deeper(0))));
  if (kind == "HEAP") BreakTheHeap();
  if (kind == "EXHAUST")
    for (;;) g_kept = new Text(1024, 'x');
  state.os.console.WriteLine("no fault");
}

}  // namespace

int main(int argc, char** argv) {
  auto program = fc::StartProgram(argc, argv);
  RunState state(program->platform());
  fc::SetRunFinisher(fc::FinishRunOf, &state);
  return fc::RunProgram(Fault, &state);
}
