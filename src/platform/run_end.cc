#include "platform/run_end.h"

namespace fc {

// Not inlined, so that the return address is the code that raised it.
[[noreturn]] __attribute__((noinline)) void RaiseRuntimeError(int number) {
  throw RunEnd{number, true, __builtin_return_address(0)};
}

[[noreturn]] void RaiseRuntimeErrorAt(int number, const void* address) { throw RunEnd{number, true, address}; }

}  // namespace fc
