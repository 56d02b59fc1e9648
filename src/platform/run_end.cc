// The end of a run as every platform has it: the finisher and the end in
// force, and the ways to end. What follows the finisher is the room's
// (run_end_core.h).
#include "platform/run_end.h"

#include "platform/exit_codes.h"

#include "platform/run_end_core.h"

namespace fc {
namespace {

struct RunRecord {
  RunFinisher finisher = nullptr;
  void* context = nullptr;
  run_end_core::EndInForce in_force;
};

// The platform's record of the run: which finisher, and whether one end
// is being finished already.
RunRecord g_run;

}  // namespace

namespace run_end_core {

bool Finishing() { return g_run.in_force.finishing; }

int FinishWith(const RunEnd& end) {
  if (!g_run.in_force.finishing) g_run.in_force = EndInForce{true, end};
  const RunEnd& in_force = g_run.in_force.end;
  return g_run.finisher ? g_run.finisher(g_run.context, in_force) : (in_force.code & 0xFF);
}

EndInForce StartRun() {
  const EndInForce outer = g_run.in_force;
  g_run.in_force = EndInForce{};
  return outer;
}

void RestoreRun(const EndInForce& outer) { g_run.in_force = outer; }

}  // namespace run_end_core

void SetRunFinisher(RunFinisher finisher, void* context) {
  g_run.finisher = finisher;
  g_run.context = context;
}

void EndRun(int code) { run_end_core::End(RunEnd{code, false, nullptr}); }

void EndRunByBreak() { run_end_core::End(RunEnd{exit_code::kBroken, false, nullptr}); }

// Not inlined, so that the return address is the code that raised it.
__attribute__((noinline)) void RaiseRuntimeError(int number) {
  RaiseRuntimeErrorAt(number, __builtin_return_address(0));
}

void RaiseRuntimeErrorAt(int number, const void* address) { run_end_core::End(RunEnd{number, true, address}); }

__attribute__((noinline)) void RaiseFileFailure(int number, const FileStatus& failure) {
  RaiseFileFailureAt(number, failure, __builtin_return_address(0));
}

void RaiseFileFailureAt(int number, const FileStatus& failure, const void* address) {
  run_end_core::End(RunEnd{number, true, address, &failure});
}

}  // namespace fc
