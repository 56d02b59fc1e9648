// The one way a run ends before its main sequence finishes: a Part throws
// RunEnd, main() catches it, runs the exit procedures and returns the code.
#pragma once

#include <cstdint>

namespace fc {

struct RunEnd {
  int code = 0;                 // the process exit code, 0-255
  bool runtime_error = false;   // true: write the run-time error line
  const void* address = nullptr;  // where a run-time error was raised
};

// Ends the run with an exit code (an errorlevel of the program's table).
[[noreturn]] inline void EndRun(int code) { throw RunEnd{code, false, nullptr}; }

// Ends the run after a Ctrl-Break (exit code 255).
[[noreturn]] inline void EndRunByBreak() { throw RunEnd{255, false, nullptr}; }

// Ends the run as a run-time error: the exit code is the error number and
// the error line names the caller's code address.
[[noreturn]] void RaiseRuntimeError(int number);

// The same, raised on behalf of a caller: the error line names `address`,
// the return address that a checking helper took of its own caller, so
// that every place that meets an error shows its own address.
[[noreturn]] void RaiseRuntimeErrorAt(int number, const void* address);

}  // namespace fc
