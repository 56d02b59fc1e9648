// Runs the real build/faxcrier (or any program) as a child process, for the
// end-to-end tests.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fc::testing {

struct RunResult {
  int exit_code = -1;   // exit status, or 128 + signal when killed
  std::string out;      // standard output (code page 437 is converted by the console: UTF-8 by default)
  std::string err;
};

struct RunOptions {
  std::vector<std::string> args;                 // argv[1..]
  std::map<std::string, std::string> env;        // added to a clean environment (PATH, HOME kept)
  std::string cwd;                               // empty: the test's own
  std::string program = FAXCRIER_BINARY;
  int timeout_seconds = 60;
};

RunResult RunProgram(const RunOptions& options);

}  // namespace fc::testing
