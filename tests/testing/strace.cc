#include "testing/strace.h"

#include <unistd.h>

#include "testing/run_binary.h"

namespace fc::testing {

// A container may forbid ptrace: a trace of /bin/true shows it.
std::string StraceUnusable() {
  if (access(kStrace, X_OK) != 0) return "no strace";
  RunOptions probe;
  probe.program = kStrace;
  probe.args = {"-o", "/dev/null", "/bin/true"};
  RunResult r = RunProgram(probe);
  return r.exit_code == 0 ? "" : "strace cannot trace here: " + r.err;
}

}  // namespace fc::testing
