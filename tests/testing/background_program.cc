#include "testing/background_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "testing/exec_args.h"

namespace fc::testing {

BackgroundProgram::BackgroundProgram(const RunOptions& options) : timeout_seconds_(options.timeout_seconds) {
  int out[2];
  if (pipe(out) != 0) return;
  ExecArgs exec(options.program, options.args, options.env);
  pid_ = fork();
  if (pid_ == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[0]);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    exec.Exec();
  }
  close(out[1]);
  out_fd_ = out[0];
}

BackgroundProgram::~BackgroundProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_fd_ >= 0) close(out_fd_);
}

void BackgroundProgram::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

RunResult BackgroundProgram::Wait() {
  RunResult result;
  time_t deadline = time(nullptr) + timeout_seconds_;
  while (out_fd_ >= 0) {
    int left = static_cast<int>(deadline - time(nullptr));
    if (left <= 0) {
      kill(pid_, SIGKILL);
      break;
    }
    pollfd p{out_fd_, POLLIN, 0};
    if (poll(&p, 1, left * 1000) <= 0) continue;
    char buf[4096];
    ssize_t n = read(out_fd_, buf, sizeof buf);
    if (n <= 0) {
      close(out_fd_);
      out_fd_ = -1;
    } else {
      result.out.append(buf, static_cast<size_t>(n));
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace fc::testing
