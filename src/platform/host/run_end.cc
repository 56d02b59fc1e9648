// The run's end on the host and the in-memory platform, which run in one
// hosted process: the finisher runs where the end is raised, then the end
// unwinds to RunProgram() as RunEnd.
#include <new>

#include "platform/run_end.h"
#include "platform/run_end_core.h"

namespace fc {
namespace {

constexpr int kHeapOverflow = 203;

bool g_active = false;  // inside RunProgram()
int g_status = 0;       // what the finisher gave

// Calls the finisher for the end in force until it returns: an end raised
// inside it (RunEnd, or a heap that gave out) comes back here, and the
// finisher carries on where its chain stands.
int Finish(const RunEnd& end) {
  for (;;) {
    try {
      return run_end_core::FinishWith(end);
    } catch (const RunEnd&) {
    } catch (const std::bad_alloc&) {
    }
  }
}

// operator new calls this when the heap cannot supply a block: the run
// ends as run-time error 203 right there, then bad_alloc unwinds.
void HeapGaveOut() {
  if (g_active && !run_end_core::Finishing()) g_status = Finish(RunEnd{kHeapOverflow, true, nullptr});
  throw std::bad_alloc();
}

}  // namespace

namespace run_end_core {

// Outside RunProgram() an end only throws, for the test that called one
// piece of the program to catch.
void End(const RunEnd& end) {
  if (g_active && !Finishing()) g_status = Finish(end);
  throw end;
}

}  // namespace run_end_core

int RunProgram(void (*main_sequence)(void* context), void* context) {
  const bool outer_active = g_active;
  const int outer_status = g_status;
  const run_end_core::EndInForce outer = run_end_core::StartRun();
  g_active = true;
  std::new_handler previous = std::set_new_handler(HeapGaveOut);
  int status = 0;
  try {
    main_sequence(context);
    status = Finish(RunEnd{});
  } catch (const RunEnd& end) {
    status = run_end_core::Finishing() ? g_status : Finish(end);
  } catch (const std::bad_alloc&) {
    // Thrown without asking operator new: finished here, after unwinding.
    status = run_end_core::Finishing() ? g_status : Finish(RunEnd{kHeapOverflow, true, nullptr});
  }
  std::set_new_handler(previous);
  g_active = outer_active;
  g_status = outer_status;
  run_end_core::RestoreRun(outer);
  return status;
}

}  // namespace fc
