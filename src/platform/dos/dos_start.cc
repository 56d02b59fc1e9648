// What the start-up code (start.S) calls in protected mode: the static
// constructors and main()'s argc and argv from the PSP, the process end
// with main()'s status, and the run-time error of a CPU fault.
#include <cstdint>

#include "platform/dos/real_mode.h"
#include "platform/run_end.h"

extern "C" {
using Constructor = void (*)();
extern Constructor __init_array_start[], __init_array_end[];
}

namespace fc::dosx {
namespace {

constexpr int kMaxArgs = 64;

struct Arguments {
  char tail[128];  // the command tail, NUL between the words
  char program[80];
  char* argv[kMaxArgs + 2];
};

Arguments g_args;  // what main() is handed

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The program's own path follows the environment (DOS 3.0 and later):
// the empty string that ends it, a word, then the path.
void ReadProgramPath(char* out, int size) {
  uint32_t env = Linear(PeekWord(Linear(PspSegment(), 0x2C)), 0);
  int i = 0;
  while (i < 32767 && !(PeekByte(env + i) == 0 && PeekByte(env + i + 1) == 0)) ++i;
  uint32_t path = env + i + 4;
  int n = 0;
  if (i < 32767)
    for (char c; n < size - 1 && (c = static_cast<char>(PeekByte(path + n))) != 0;) out[n++] = c;
  out[n] = 0;
}

}  // namespace
}  // namespace fc::dosx

extern "C" {

int dos_argc = 0;
char** dos_argv = nullptr;

void DosPrepare() {
  using namespace fc::dosx;
  for (Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
  Arguments& a = g_args;
  const uint32_t psp = Linear(PspSegment(), 0);
  uint8_t length = PeekByte(psp + 0x80);
  if (length > 127) length = 127;
  for (int i = 0; i < length; ++i) a.tail[i] = static_cast<char>(PeekByte(psp + 0x81 + i));
  a.tail[length] = 0;
  for (int i = 0; i < length; ++i)
    if (a.tail[i] == '\r') a.tail[i] = 0;
  ReadProgramPath(a.program, sizeof a.program);
  int argc = 0;
  a.argv[argc++] = a.program;
  for (int i = 0; i < length && argc <= kMaxArgs; ++i) {
    if (a.tail[i] == 0) break;
    if (IsBlank(a.tail[i])) {
      a.tail[i] = 0;
      continue;
    }
    if (i == 0 || a.tail[i - 1] == 0) a.argv[argc++] = &a.tail[i];
  }
  a.argv[argc] = nullptr;
  dos_argc = argc;
  dos_argv = a.argv;
}

[[noreturn]] void DosExit(int status) { fc::dosx::ExitProcess(static_cast<uint8_t>(status)); }

// A fault of the program itself: a division by zero is run-time error
// 200, any other fault 216, at the faulting instruction.
[[noreturn]] void DosCpuFault(uint32_t vector, uint32_t eip) {
  fc::RaiseRuntimeErrorAt(vector == 0 ? 200 : 216, reinterpret_cast<const void*>(eip));
}

}  // extern "C"
