// The argument and environment vectors of a program that a test starts:
// the program and its arguments, and a clean environment that keeps PATH,
// HOME and LANG of the test and adds the test's own variables.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fc::testing {

class ExecArgs {
 public:
  ExecArgs(const std::string& program, const std::vector<std::string>& args,
           const std::map<std::string, std::string>& env);
  ExecArgs(const ExecArgs&) = delete;
  ExecArgs& operator=(const ExecArgs&) = delete;

  // Built before fork(), so the child only calls this: execve, and
  // _exit(127) when it fails.
  [[noreturn]] void Exec() const;

 private:
  std::vector<std::string> args_, env_;
  std::vector<char*> argv_, envp_;
};

}  // namespace fc::testing
