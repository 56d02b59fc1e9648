// The run's end on the host and the in-memory platform: the finisher runs
// where the end is raised, then the end unwinds to RunProgram() as RunEnd.
#include "platform/run_end.h"

#include <new>

namespace fc {
namespace {

constexpr int kHeapOverflow = 203;

struct RunInProgress {
  RunFinisher finisher = nullptr;
  void* context = nullptr;
  bool active = false;     // inside RunProgram()
  bool finishing = false;  // the finisher has been called for this run
  RunEnd end;              // the end in force once finishing
  int status = 0;          // what the finisher gave
};

// The platform's record of the run: which finisher, and whether one end
// is being finished already.
RunInProgress g_run;

// Calls the finisher for the end in force until it returns: an end raised
// inside it (RunEnd, or a heap that gave out) comes back here, and the
// finisher carries on where its chain stands.
int Finish(const RunEnd& end) {
  g_run.finishing = true;
  g_run.end = end;
  for (;;) {
    try {
      return g_run.finisher ? g_run.finisher(g_run.context, g_run.end) : (g_run.end.code & 0xFF);
    } catch (const RunEnd&) {
    } catch (const std::bad_alloc&) {
    }
  }
}

[[noreturn]] void End(const RunEnd& end) {
  if (g_run.active && !g_run.finishing) g_run.status = Finish(end);
  throw end;
}

// operator new calls this when the heap cannot supply a block: the run
// ends as run-time error 203 right there, then bad_alloc unwinds.
void HeapGaveOut() {
  if (g_run.active && !g_run.finishing) g_run.status = Finish(RunEnd{kHeapOverflow, true, nullptr});
  throw std::bad_alloc();
}

}  // namespace

void SetRunFinisher(RunFinisher finisher, void* context) {
  g_run.finisher = finisher;
  g_run.context = context;
}

int RunProgram(void (*main_sequence)(void* context), void* context) {
  const RunInProgress outer = g_run;
  g_run.active = true;
  g_run.finishing = false;
  std::new_handler previous = std::set_new_handler(HeapGaveOut);
  int status = 0;
  try {
    main_sequence(context);
    status = Finish(RunEnd{});
  } catch (const RunEnd& end) {
    status = g_run.finishing ? g_run.status : Finish(end);
  } catch (const std::bad_alloc&) {
    // Thrown without asking operator new: finished here, after unwinding.
    status = g_run.finishing ? g_run.status : Finish(RunEnd{kHeapOverflow, true, nullptr});
  }
  std::set_new_handler(previous);
  g_run.active = outer.active;
  g_run.finishing = outer.finishing;
  g_run.end = outer.end;
  g_run.status = outer.status;
  return status;
}

void EndRun(int code) { End(RunEnd{code, false, nullptr}); }

void EndRunByBreak() { End(RunEnd{255, false, nullptr}); }

// Not inlined, so that the return address is the code that raised it.
__attribute__((noinline)) void RaiseRuntimeError(int number) {
  RaiseRuntimeErrorAt(number, __builtin_return_address(0));
}

void RaiseRuntimeErrorAt(int number, const void* address) { End(RunEnd{number, true, address}); }

}  // namespace fc
