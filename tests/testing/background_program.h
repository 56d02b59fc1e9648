// A program run in the background, so a test can signal it while it runs.
#pragma once

#include <sys/types.h>

#include "testing/run_binary.h"

namespace fc::testing {

class BackgroundProgram {
 public:
  explicit BackgroundProgram(const RunOptions& options);
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  void Signal(int sig);
  // Collects the output and waits for the end (killed after the timeout).
  RunResult Wait();

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  int timeout_seconds_ = 60;
};

}  // namespace fc::testing
