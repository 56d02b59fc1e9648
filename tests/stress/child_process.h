// Starting the real program as a child without waiting for it, so a test
// can signal it at a chosen moment or start many at once.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "testing/exec_args.h"

namespace fc::stress {

inline double NowSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct ChildLaunch {
  std::string program;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to PATH, HOME and LANG
  std::string cwd;
  // When >= 0, the child waits until this descriptor reads end-of-file
  // before it starts the program (a start gate shared by many children).
  int gate = -1;
  int gate_writer = -1;  // the gate's other end, closed in the child
};

// Forks and execs; standard input, output and error are /dev/null.
inline pid_t StartChild(const ChildLaunch& launch) {
  testing::ExecArgs exec(launch.program, launch.args, launch.env);
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    if (launch.gate_writer >= 0) close(launch.gate_writer);
    if (launch.gate >= 0) {
      char c;
      while (read(launch.gate, &c, 1) > 0) {
      }
    }
    if (!launch.cwd.empty() && chdir(launch.cwd.c_str()) != 0) _exit(126);
    exec.Exec();
  }
  return pid;
}

// Waits for the child: its exit status, or 128 + the signal that ended it.
inline int WaitChild(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits until the child catches `sig` (its handler is in place, as
// /proc/<pid>/status shows in SigCgt) or has ended; true when it catches.
inline bool WaitUntilCatching(pid_t pid, int sig) {
  std::string path = "/proc/" + std::to_string(pid) + "/status";
  for (int tries = 0; tries < 100000; ++tries) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[256];
    unsigned long long caught = 0;
    bool zombie = false;
    while (std::fgets(line, sizeof line, f)) {
      if (std::strncmp(line, "SigCgt:", 7) == 0) caught = std::strtoull(line + 7, nullptr, 16);
      if (std::strncmp(line, "State:", 6) == 0 && std::strchr(line, 'Z')) zombie = true;
    }
    std::fclose(f);
    if (zombie) return false;
    if (caught & (1ULL << (sig - 1))) return true;
  }
  return false;
}

inline void SleepSeconds(double s) {
  if (s <= 0) return;
  timespec ts{static_cast<time_t>(s), static_cast<long>((s - static_cast<double>(static_cast<time_t>(s))) * 1e9)};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace fc::stress
