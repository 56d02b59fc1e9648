// The run's end in the DOS program: the finisher runs where the end is
// raised, then the process ends with INT 21h function 4Ch. Nothing unwinds.
#include "platform/run_end.h"

#include "platform/dos/real_mode.h"

namespace fc {
namespace {

struct RunInProgress {
  RunFinisher finisher = nullptr;
  void* context = nullptr;
  bool finishing = false;
  RunEnd end;  // the end in force once finishing
};

RunInProgress g_run;  // the program's one run

// An end raised inside the finisher calls it again from there, with the
// first end: it carries on where its chain stands, and the frames it left
// are never returned to, as the process ends from the innermost call.
[[noreturn]] void Finish(const RunEnd& end) {
  if (!g_run.finishing) {
    g_run.finishing = true;
    g_run.end = end;
  }
  int status = g_run.finisher ? g_run.finisher(g_run.context, g_run.end) : (g_run.end.code & 0xFF);
  dosx::ExitProcess(static_cast<uint8_t>(status));
}

}  // namespace

void SetRunFinisher(RunFinisher finisher, void* context) {
  g_run.finisher = finisher;
  g_run.context = context;
}

int RunProgram(void (*main_sequence)(void* context), void* context) {
  main_sequence(context);
  g_run.finishing = true;
  g_run.end = RunEnd{};
  return g_run.finisher ? g_run.finisher(g_run.context, g_run.end) : 0;
}

void EndRun(int code) { Finish(RunEnd{code, false, nullptr}); }

void EndRunByBreak() { Finish(RunEnd{255, false, nullptr}); }

__attribute__((noinline)) void RaiseRuntimeError(int number) {
  RaiseRuntimeErrorAt(number, __builtin_return_address(0));
}

void RaiseRuntimeErrorAt(int number, const void* address) { Finish(RunEnd{number, true, address}); }

}  // namespace fc
