#include "testing/exec_args.h"

#include <unistd.h>

#include <cstdlib>

namespace fc::testing {

ExecArgs::ExecArgs(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env) {
  args_.push_back(program);
  args_.insert(args_.end(), args.begin(), args.end());
  for (const char* keep : {"PATH", "HOME", "LANG"})
    if (const char* v = std::getenv(keep)) env_.push_back(std::string(keep) + "=" + v);
  // A sanitizer build's program may run under faketime, whose preloaded
  // library comes before the sanitizer's run time.
  if (!env.count("ASAN_OPTIONS")) env_.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  for (const auto& [k, v] : env) env_.push_back(k + "=" + v);
  for (auto& a : args_) argv_.push_back(a.data());
  argv_.push_back(nullptr);
  for (auto& e : env_) envp_.push_back(e.data());
  envp_.push_back(nullptr);
}

void ExecArgs::Exec() const {
  execve(argv_[0], argv_.data(), envp_.data());
  _exit(127);
}

}  // namespace fc::testing
