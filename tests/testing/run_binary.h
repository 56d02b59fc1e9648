// Runs the real build/faxcrier (or any program) as a child process, for the
// end-to-end tests. A child still running after the timeout is killed,
// also one that has closed its output.
#pragma once

#include <functional>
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
  // Runs in the child after its standard handles are set and before it
  // changes directory and starts the program (to give up privileges, set
  // a umask, close handles); false ends the child with 125.
  std::function<bool()> before_exec;
};

RunResult RunProgram(const RunOptions& options);

}  // namespace fc::testing
