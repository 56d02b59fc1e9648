#include "testing/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "testing/exec_args.h"

namespace fc::testing {
namespace {

// faketime's wrapper keeps its clock in a semaphore and a shared memory
// object named for its own process id, and refuses to start ("sem_open:
// File exists") where a wrapper that was killed left them behind under
// the same id. A process that holds the id now is the only one that can
// own them, so the child removes them before it runs the wrapper, and the
// parent once the wrapper has ended, before the id can be reused.
void RemoveFakeTimeLeftovers(pid_t pid) {
  char digits[24];
  int n = 0;
  for (unsigned long v = static_cast<unsigned long>(pid); n == 0 || v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  char sem[64] = "/dev/shm/sem.faketime_sem_";
  char shm[64] = "/dev/shm/faketime_shm_";
  size_t sem_len = strlen(sem), shm_len = strlen(shm);
  while (n > 0) {
    --n;
    sem[sem_len++] = digits[n];
    shm[shm_len++] = digits[n];
  }
  sem[sem_len] = '\0';
  shm[shm_len] = '\0';
  unlink(sem);
  unlink(shm);
}

bool IsFakeTime(const std::string& program) {
  size_t slash = program.rfind('/');
  return program.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, "faketime") == 0;
}

}  // namespace

RunResult RunProgram(const RunOptions& options) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return {};
  ExecArgs exec(options.program, options.args, options.env);
  const bool faketime = IsFakeTime(options.program);

  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (options.before_exec && !options.before_exec()) _exit(125);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (faketime) RemoveFakeTimeLeftovers(getpid());
    exec.Exec();
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  time_t deadline = time(nullptr) + options.timeout_seconds;
  int open_fds = 2;
  while (open_fds > 0) {
    int left = static_cast<int>(deadline - time(nullptr));
    if (left <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left * 1000) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  // The child is seen ended without being reaped, so its id stays its own
  // until the leftovers named for it are gone.
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT | WNOHANG) == 0 && ended.si_pid != pid) {
    if (time(nullptr) >= deadline) {
      kill(pid, SIGKILL);
      waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT);
      break;
    }
    usleep(5000);
  }
  if (faketime) RemoveFakeTimeLeftovers(pid);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace fc::testing
