// faxcrier_bench <build dir> <output.md>: times whole runs of
// <build dir>/faxcrier beside baselines measured in the same run (medians
// of repeated, interleaved runs), and writes the table to <output.md>.
//
//   usage path            faxcrier (no parameter)      vs /bin/true    <= 1.2x
//   full run              faxcrier D:\ZFAX -H -L -N    vs /bin/true    <= 2x
//   large folders         the full run with 100 ... 30,000 messages and
//                         5,000 faxes                  vs ls -f        <= 3x at 30,000
//   peak memory           at 30,000 messages as at 100
//   numbering             the full run on a netmail folder of 100,000
//                         entries that take every number (dangling links,
//                         directories, hidden messages, lower-case work
//                         files, other names)   vs ls -f of it  <= 3x
//   lock budget           ZFAX.CFG held by another process: 31 refused
//                         opens take 15.5 s within 5%
//   the DOS program       FAXCRIER.EXE's size                            <= 128 KiB
//   (where built, with    its conventional memory, from DOS's MCBs       <= 192 KiB
//   dosbox installed)     full run in DOSBox vs DOSBox running a program
//                         that ends at once                              <= 1.2x
//                         and per way (real, VCPI under V86ON.COM, DPMI
//                         under the tests' DPMIHOST.EXE, DPMI over VCPI): memory held,
//                         full run vs the same peers and a program that
//                         ends at once                                   <= 1.2x
//   system calls          of the full run on the sample system, by kind
//   (where strace is)     (strace -f), beside those recorded before
//
// Every timed run of the program starts on the tree as it was laid (what a
// run changes is put back outside the timed part) and must end with the
// exit code its case gives, or the bench fails and writes no figures.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

struct Command {
  std::vector<std::string> argv;
  std::vector<std::string> env;  // NAME=value, added to PATH
  std::string cwd;
  // Outside the timed part: what puts the tree back before each run, and
  // what reads the program's exit code after it (DOSBox ends with its own).
  std::function<void()> prepare = [] {};
  std::function<int(int)> exit_of = [](int process_exit) { return process_exit; };
};

struct Sample {
  double seconds;
  long max_rss_kb;
  int exit_code;
};

// One run: wall time from fork to reaped child, its peak resident size.
Sample RunOnce(const Command& c) {
  c.prepare();
  std::vector<std::string> env = c.env;
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  std::vector<char*> argv, envp;
  std::vector<std::string> a = c.argv, e = env;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : e) envp.push_back(s.data());
  envp.push_back(nullptr);
  double start = Now();
  pid_t pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    if (!c.cwd.empty() && chdir(c.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = Now() - start;
  return {seconds, usage.ru_maxrss, c.exit_of(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))};
}

std::string g_work;  // the bench's work folder, taken away on a failure too

// A timed run that did not end as the case needs times something else (a
// run stopped early, a tree left changed by the run before): no figure is
// written, and the bench fails.
void FailUnless(bool right, const std::string& what, int exit_code, int expected) {
  if (right) return;
  std::fprintf(stderr, "faxcrier_bench: %s ended with exit code %d, not %d: no figures written\n", what.c_str(),
               exit_code, expected);
  if (!g_work.empty()) fs::remove_all(g_work);
  std::exit(1);
}

Sample TimedRun(const Command& c, const std::string& what, int expected) {
  Sample s = RunOnce(c);
  FailUnless(s.exit_code == expected, what, s.exit_code, expected);
  return s;
}

// What a full run changes in the sample system's tree: its inbound history
// and last caller rewritten, a new message in the netmail folder. Taken
// before the first run and put back before each (a fax in the history is
// announced already: the run would end early with 163).
class TreeReset {
 public:
  explicit TreeReset(const std::string& dir) : fd_(dir + "/c/FD") {
    for (const char* name : {"INBOUND.HIS", "LASTCALL.FD"}) {
      std::ifstream in(fd_ + "/" + name, std::ios::binary);
      files_[name].assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const auto& entry : fs::directory_iterator(fd_ + "/NETMAIL")) netmail_.push_back(entry.path().filename());
    std::sort(netmail_.begin(), netmail_.end());
  }
  void operator()() const {
    for (const auto& [name, bytes] : files_)
      std::ofstream(fd_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<fs::path> added;
    for (const auto& entry : fs::directory_iterator(fd_ + "/NETMAIL"))
      if (!std::binary_search(netmail_.begin(), netmail_.end(), entry.path().filename())) added.push_back(entry.path());
    for (const fs::path& path : added) fs::remove_all(path);
  }

 private:
  std::string fd_;
  std::map<std::string, std::string> files_;
  std::vector<fs::path> netmail_;
};

struct Stats {
  double median = 0;
  long max_rss_kb = 0;
  int exit_code = -1;
};

Stats Summarise(std::vector<Sample>& samples) {
  std::sort(samples.begin(), samples.end(), [](const Sample& x, const Sample& y) { return x.seconds < y.seconds; });
  Stats s;
  s.median = samples[samples.size() / 2].seconds;
  for (const Sample& x : samples) s.max_rss_kb = std::max(s.max_rss_kb, x.max_rss_kb);
  s.exit_code = samples.back().exit_code;
  return s;
}

// Runs the two commands in turn, n times each, so that drift of the
// machine touches both alike; every run of each, the warm-up's too, must
// end with its expected exit code.
struct Expect {
  std::string what;
  int exit_code;
};

std::pair<Stats, Stats> Compare(const Command& subject, const Command& baseline, int n, const Expect& subject_ends,
                                const Expect& baseline_ends) {
  std::vector<Sample> a, b;
  TimedRun(subject, subject_ends.what + " (warm-up)", subject_ends.exit_code);
  TimedRun(baseline, baseline_ends.what + " (warm-up)", baseline_ends.exit_code);
  for (int i = 0; i < n; ++i) {
    const std::string turn = " (run " + std::to_string(i + 1) + " of " + std::to_string(n) + ")";
    a.push_back(TimedRun(subject, subject_ends.what + turn, subject_ends.exit_code));
    b.push_back(TimedRun(baseline, baseline_ends.what + turn, baseline_ends.exit_code));
  }
  return {Summarise(a), Summarise(b)};
}

std::string Capture(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The sample system in `dir`, with `messages` stored messages in the
// netmail folder and `faxes` more fax files in INFAX; gives the drive map.
std::string LaySystem(const std::string& build, const std::string& dir, int messages, int faxes) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string drives = Capture(build + "/make_sample " + dir);
  std::string netmail = dir + "/c/FD/NETMAIL";
  std::string message(190, '\0');
  std::memcpy(message.data(), "Areafix", 7);
  std::memcpy(message.data() + 36, "Joe Sysop", 9);
  std::memcpy(message.data() + 72, "Your areas", 10);
  std::memcpy(message.data() + 144, "06 Mar 94  03:00:00", 19);
  message += "You are linked.\r";
  message += '\0';
  for (int i = 100; i < 100 + messages; ++i)
    std::ofstream(netmail + "/" + std::to_string(i) + ".MSG", std::ios::binary) << message;
  std::string infax = dir + "/d/ZFAX/INFAX";
  for (int i = 0; i < faxes; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/FAX%05d.FAX", 20000 + i);
    std::ofstream(infax + name, std::ios::binary) << "ZyXEL\x02";
  }
  return drives;
}

// A full run on the tree in `dir`, put back as laid before each run.
Command FullRun(const std::string& build, const std::string& dir, const std::string& drives) {
  Command c{{build + "/faxcrier", "D:\\ZFAX", "-H", "-L", "-N"}, {"FAXCRIER_DRIVES=" + drives, "FD=C:\\FD"}, dir};
  c.prepare = TreeReset(dir);
  return c;
}

// Holds a file the way another DOS program with "deny read" sharing does:
// read locks on the marker bytes "has read access" and "denies read" far
// behind the data, kept by the open file description until the process
// ends. Returns the holder's process id.
pid_t HoldDenyRead(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    int fd = open(path.c_str(), O_RDONLY);
    const off_t base = static_cast<off_t>(1) << 62;
    for (off_t marker : {base + 0, base + 2}) {
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = marker;
      lock.l_len = 1;
      if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) _exit(1);
    }
    if (write(ready[1], "k", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char c;
  bool ok = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  return ok ? pid : -1;
}

std::string Ms(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f ms", s * 1000);
  return b;
}

std::string Ratio(double r) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2fx", r);
  return b;
}

// The netmail folder of the sample system filled to 100,000 entries that
// leave no number from 18 to 32767 free: for each such number a message
// the mail reader does not count (a dangling link, a directory, or a
// hidden file, in turn) and a lower-case work file "n.tmp" of another
// program; and other names up to the count. The next free number is 3,
// past the wrap. Gives the drive map.
std::string LayCrowdedFolder(const std::string& build, const std::string& dir, int entries) {
  std::string drives = LaySystem(build, dir, 0, 0);
  std::string netmail = dir + "/c/FD/NETMAIL/";
  int made = 3;  // the sample's 1.MSG, 2.MSG and 17.MSG
  for (int n = 18; n <= 32767 && made + 2 <= entries; ++n, made += 2) {
    std::string message = netmail + std::to_string(n) + ".MSG";
    switch (n % 3) {
      case 0:
        if (symlink(("gone/" + std::to_string(n)).c_str(), message.c_str()) != 0) return "";
        break;
      case 1:
        if (mkdir(message.c_str(), 0755) != 0) return "";
        break;
      case 2:
        std::ofstream(message) << "hidden";
        if (setxattr(message.c_str(), "user.DOSATTRIB", "0x2", 3, 0) != 0) return "";  // no xattrs here
        break;
    }
    std::ofstream(netmail + std::to_string(n) + ".tmp");
  }
  for (; made < entries; ++made) std::ofstream(netmail + "note" + std::to_string(made) + ".txt");
  return drives;
}

// The numbering of a crowded folder against one listing of it.
void NumberingFigures(const std::string& build, const std::string& work, std::ostringstream& md,
                      const std::function<const char*(bool)>& verdict) {
  md << "\n## Numbering a crowded netmail folder\n\n";
  std::string dir = work + "/crowded";
  const int entries = 100000;
  std::string drives = LayCrowdedFolder(build, dir, entries);
  if (drives.empty()) {
    md << "Not measured: the folder could not be laid out here (no symbolic links or extended attributes).\n";
    return;
  }
  // Each run writes 3.MSG and the fax's history entry: the full run's reset
  // takes both away again before the next one.
  const std::string written = dir + "/c/FD/NETMAIL/3.MSG";
  Command run = FullRun(build, dir, drives);
  Command ls{{"/bin/ls", "-f", dir + "/c/FD/NETMAIL"}, {}, ""};
  std::vector<Sample> runs, lists;
  bool right_number = true;
  for (int i = 0; i < 12; ++i) {
    runs.push_back(TimedRun(run, "the full run on the crowded folder (run " + std::to_string(i + 1) + " of 12)", 0));
    right_number = right_number && fs::exists(written);
    lists.push_back(TimedRun(ls, "ls -f of the crowded folder", 0));
  }
  Stats full = Summarise(runs), base = Summarise(lists);
  double r = full.median / base.median;
  md << "A netmail folder of " << entries << " entries, every number from 18 to 32767 taken by a dangling link, a "
     << "directory or a hidden message, each beside a lower-case work file of another program, and other names "
     << "(the next free number is 3, past the wrap): the full run took " << Ms(full.median) << " (exit "
     << full.exit_code << ", " << (right_number ? "3.MSG written" : "**not 3.MSG**") << ", peak memory "
     << full.max_rss_kb << " KiB), `ls -f` of the folder " << Ms(base.median) << ": " << Ratio(r)
     << " (target: a listing and a few looks, <= 3x: " << verdict(r <= 3 && full.exit_code == 0 && right_number)
     << ").\n";
}

// The system calls of the full run on the sample system, as strace counted
// them by kind before the drives' directories were kept by handle, a
// file opened from its directory in one step and the sharing locks cut
// to the calls they need (2027-01-04, `strace -c -f`, 447 in all).
const std::pair<const char*, int> kCallsBefore[] = {
    {"newfstatat", 131}, {"fcntl", 96}, {"write", 38}, {"close", 27}, {"openat", 26}, {"getdents64", 20},
    {"flock", 18}, {"read", 13}, {"getxattr", 8}, {"mmap", 8}, {"lseek", 7}, {"readlink", 6},
    {"statfs", 6}, {"brk", 5}, {"rt_sigaction", 5}, {"mprotect", 3}, {"landlock_add_rule", 3},
    {"fchmod", 2}, {"ioctl", 2}, {"landlock_create_ruleset", 2}, {"pread64", 2}, {"prlimit64", 2},
    {"umask", 2}, {"unlinkat", 2}, {"access", 1}, {"arch_prctl", 1}, {"execve", 1}, {"fsync", 1},
    {"getcwd", 1}, {"getrandom", 1}, {"landlock_restrict_self", 1}, {"linkat", 1}, {"munmap", 1},
    {"prctl", 1}, {"rseq", 1}, {"set_robust_list", 1}, {"set_tid_address", 1},
};

// One full run on a fresh sample system under `strace -f`, its calls
// counted by kind from the trace (strace's own summary leaves out a call
// it has no name for, as getxattrat on an older strace). Empty without
// strace or when the run did not end with 0.
std::map<std::string, int> CountSystemCalls(const std::string& build, const std::string& work) {
  std::map<std::string, int> calls;
  if (Capture("command -v strace").empty()) return calls;
  // As deep below / as the tree the calls before were counted on
  // (/tmp/x/c and /tmp/x/d): the drive map resolves each directory of a
  // drive's path, one readlink a directory.
  const std::string dir = "/tmp/faxcrier-strace-" + std::to_string(getpid());
  const std::string drives = LaySystem(build, dir, 0, 0);
  const std::string trace = work + "/strace.txt";
  const std::string cmd = "cd '" + dir + "/c' && FAXCRIER_DRIVES='" + drives + "' FD='C:\\FD' strace -f -qq -o '" +
                          trace + "' '" + build + "/faxcrier' 'D:\\ZFAX' -H -L -N > /dev/null 2>&1";
  const bool ran = std::system(cmd.c_str()) == 0;
  fs::remove_all(dir);
  if (!ran) return calls;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find_first_not_of("0123456789 ");
    size_t paren = line.find('(', at);
    if (at == std::string::npos || paren == std::string::npos || line.compare(at, 4, "<...") == 0) continue;
    std::string name = line.substr(at, paren - at);
    if (name == "syscall_0x1d0") name = "getxattrat";  // number 464, unknown to an older strace
    ++calls[name];
  }
  return calls;
}

void SystemCallFigures(const std::string& build, const std::string& work, std::ostringstream& md) {
  md << "\n## System calls of the full run\n\n";
  std::map<std::string, int> now = CountSystemCalls(build, work);
  if (now.empty()) {
    md << "Not counted: strace is missing, or the traced run failed.\n";
    return;
  }
  std::map<std::string, int> before(std::begin(kCallsBefore), std::end(kCallsBefore));
  std::vector<std::string> kinds;
  for (const auto& [name, n] : before) kinds.push_back(name);
  for (const auto& [name, n] : now)
    if (!before.count(name)) kinds.push_back(name);
  std::sort(kinds.begin(), kinds.end(), [&](const std::string& a, const std::string& b) {
    int ka = std::max(before[a], now[a]), kb = std::max(before[b], now[b]);
    return ka != kb ? ka > kb : a < b;
  });
  int total_before = 0, total_now = 0;
  md << "`FD=C:\\FD faxcrier D:\\ZFAX -H -L -N` on the sample system (C: and D: as `make demo` lays them), the "
        "whole process under `strace -f`, by kind: before, as recorded when the directories were still looked "
        "up by path, and now.\n\n| system call | before | now |\n|---|---|---|\n";
  for (const std::string& name : kinds) {
    total_before += before[name];
    total_now += now[name];
    md << "| " << name << " | " << before[name] << " | " << now[name] << " |\n";
  }
  md << "| **all** | **" << total_before << "** | **" << total_now << "** |\n";
}

// The DOS program inside DOSBox (headless): the sample system's C: and D:
// mounted, FAXCRIER.EXE and the bench's own tools on E:.
struct DosboxRun {
  std::string dir;  // holds c/, d/, e/ and dosbox.conf
  std::vector<std::string> lines;  // the batch file's
  std::vector<std::string> peers;  // autoexec lines that load the way's peers from F: and G:
  std::string peers_dir;           // the shared peers (V86ON.COM), mounted as F: when there are peers
  std::string own_peers_dir;       // the project's own (DPMIHOST.EXE), mounted as G:
  std::function<void()> reset = [] {};  // puts c/ and d/ back as laid
};

// The batch file ends by writing the errorlevel its last program left to
// E:\LEVEL.TXT; a run that ends with 0 passes two lines only.
std::string ErrorlevelLines() {
  std::string bat = "IF ERRORLEVEL 1 GOTO FAILED\r\nECHO 0 > E:\\LEVEL.TXT\r\nGOTO DONE\r\n:FAILED\r\n";
  for (int level = 255; level >= 1; --level)
    bat += "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "\r\n";
  for (int level = 255; level >= 1; --level)
    bat += ":L" + std::to_string(level) + "\r\nECHO " + std::to_string(level) + " > E:\\LEVEL.TXT\r\nGOTO DONE\r\n";
  return bat + ":DONE\r\n";
}

Command Dosbox(const DosboxRun& run, const std::string& cycles = "max") {
  std::string bat;
  for (const std::string& line : run.lines) bat += line + "\r\n";
  std::ofstream(run.dir + "/e/RUN.BAT", std::ios::binary) << bat + ErrorlevelLines();
  std::ofstream conf(run.dir + "/dosbox.conf");
  conf << "[sdl]\noutput=surface\n[cpu]\ncycles=" << cycles << "\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
       << "[dos]\nxms=true\nems=true\numb=true\n"
       << "[autoexec]\nmount c \"" << run.dir << "/c\"\nmount d \"" << run.dir << "/d\"\nmount e \"" << run.dir
       << "/e\"\n";
  if (!run.peers.empty()) conf << "mount f \"" << run.peers_dir << "\"\nmount g \"" << run.own_peers_dir << "\"\n";
  for (const std::string& line : run.peers) conf << line << "\n";
  conf << "SET FD=C:\\FD\nc:\ncall E:\\RUN.BAT\nexit\n";
  conf.close();
  std::string dosbox = Capture("command -v dosbox");
  Command c{{dosbox, "-conf", run.dir + "/dosbox.conf", "-noconsole"},
            {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + run.dir},
            run.dir};
  const std::string level = run.dir + "/e/LEVEL.TXT";
  c.prepare = [reset = run.reset, level] {
    reset();
    fs::remove(level);
  };
  c.exit_of = [level](int) {
    std::ifstream in(level);
    int code = -1;
    return in >> code ? code : -1;
  };
  return c;
}

uint16_t Word(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// What DOS's memory-control blocks give the program while it runs: the
// resident MCBWATCH.COM records the chain when the program ends. Bytes
// held by the program's PSP and the number of its blocks and the largest.
struct HeldMemory {
  size_t held = 0, largest = 0;
  int count = 0;
};

HeldMemory MemoryHeld(DosboxRun run) {
  run.lines = {"@ECHO OFF", "E:\\MCBWATCH.COM", "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N > NUL"};
  fs::remove(run.dir + "/e/MCB.DAT");
  TimedRun(Dosbox(run), "FAXCRIER.EXE under MCBWATCH.COM in DOSBox", 0);
  std::string blocks;
  if (fs::exists(run.dir + "/e/MCB.DAT")) {
    std::ifstream in(run.dir + "/e/MCB.DAT", std::ios::binary);
    blocks.assign(std::istreambuf_iterator<char>(in), {});
  }
  HeldMemory m;
  if (blocks.size() < 8) return m;
  uint16_t psp = Word(blocks, 0);
  for (size_t at = 2; at + 6 <= blocks.size(); at += 6) {
    if (Word(blocks, at + 2) != psp) continue;
    size_t bytes = size_t{Word(blocks, at + 4)} * 16;
    m.held += bytes;
    m.largest = std::max(m.largest, bytes);
    ++m.count;
  }
  return m;
}

// The DOS calls of the full run by function, as CALLCNT.COM counted them
// before the file system kept each handle's position and the console wrote
// a line in one call (2027-01-04 08:38, FAXCRIER.EXE of main then, in
// DOSBox on the sample system, 184 in all), and the names of the
// functions the run calls.
const std::pair<int, int> kDosCallsBefore[] = {
    {0x19, 2}, {0x1A, 1}, {0x25, 2}, {0x2A, 4}, {0x2B, 1}, {0x2C, 2}, {0x30, 3}, {0x35, 1}, {0x3C, 1},
    {0x3D, 10}, {0x3E, 12}, {0x3F, 15}, {0x40, 38}, {0x41, 1}, {0x42, 58}, {0x44, 2}, {0x47, 2},
    {0x4A, 1}, {0x4C, 1}, {0x4E, 12}, {0x4F, 11}, {0x56, 1}, {0x5B, 1}, {0x68, 1}, {0xF4, 1},
};

const char* DosFunctionName(int ah) {
  switch (ah) {
    case 0x19: return "current drive";
    case 0x1A: return "set disk transfer area";
    case 0x25: return "set interrupt vector";
    case 0x2A: return "get date";
    case 0x2B: return "set date (DESQview's check)";
    case 0x2C: return "get time";
    case 0x30: return "DOS version";
    case 0x35: return "get interrupt vector";
    case 0x3C: return "create";
    case 0x3D: return "open";
    case 0x3E: return "close";
    case 0x3F: return "read";
    case 0x40: return "write";
    case 0x41: return "delete";
    case 0x42: return "seek";
    case 0x44: return "IOCTL";
    case 0x47: return "current directory";
    case 0x48: return "allocate memory";
    case 0x4A: return "resize memory";
    case 0x4C: return "end";
    case 0x4E: return "find first";
    case 0x4F: return "find next";
    case 0x56: return "rename";
    case 0x5B: return "create new";
    case 0x62: return "PSP";
    case 0x68: return "commit";
    case 0x6C: return "extended open";
    case 0xF4: return "DoubleDOS's check";
    default: return "";
  }
}

// One full run under CALLCNT.COM: its INT 21h calls by function, those
// of the shell that starts it and of the counter itself (31h, 4Bh) left
// out. Empty when the counts were not written.
std::map<int, int> DosCallsOfRun(DosboxRun run) {
  run.lines = {"@ECHO OFF", "E:\\CALLCNT.COM", "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N > NUL"};
  const std::string counts = run.dir + "/e/CALLS.DAT";
  fs::remove(counts);
  TimedRun(Dosbox(run), "FAXCRIER.EXE under CALLCNT.COM in DOSBox", 0);
  std::map<int, int> calls;
  std::ifstream in(counts, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() < 512) return calls;
  for (int ah = 0; ah < 256; ++ah)
    if (int n = Word(bytes, static_cast<size_t>(ah) * 2); n > 0 && ah != 0x31 && ah != 0x4B) calls[ah] = n;
  return calls;
}

void DosCallFigures(const DosboxRun& run, std::ostringstream& md) {
  md << "\n### DOS calls of the full run\n\n";
  std::map<int, int> now = DosCallsOfRun(run);
  if (now.empty()) {
    md << "Not counted: CALLCNT.COM wrote no counts.\n";
    return;
  }
  std::map<int, int> before(std::begin(kDosCallsBefore), std::end(kDosCallsBefore));
  std::map<int, bool> kinds;
  for (const auto& [ah, n] : before) kinds[ah] = true;
  for (const auto& [ah, n] : now) kinds[ah] = true;
  md << "`FAXCRIER.EXE D:\\ZFAX -H -L -N > NUL` in DOSBox on the sample system, its INT 21h calls by function as "
        "the resident CALLCNT.COM (bench/callcount.S) counted them: before, when a write asked DOS for the "
        "position before and after it and a console line took two writes, and now. Each call is a trip from "
        "protected to real mode and back.\n\n| function | | before | now |\n|---|---|---|---|\n";
  int total_before = 0, total_now = 0;
  for (const auto& [ah, unused] : kinds) {
    char code[16];
    std::snprintf(code, sizeof code, "%02Xh", ah);
    md << "| " << code << " | " << DosFunctionName(ah) << " | " << before[ah] << " | " << now[ah] << " |\n";
    total_before += before[ah];
    total_now += now[ah];
  }
  md << "| | **all** | **" << total_before << "** | **" << total_now << "** |\n";
}

// Each of the program's ways to protected mode, with the peers that put
// it there (V86ON.COM from ../shared/dos-peers or FAXCRIER_DOS_PEERS, the
// tests' own DPMI host from the build): the memory it
// holds, and a full run against a program that ends at once in the same
// session with the same peers loaded.
void DosWayFigures(const DosboxRun& base, const std::string& work, std::ostringstream& md,
                   const std::function<const char*(bool)>& verdict) {
  const char* set = std::getenv("FAXCRIER_DOS_PEERS");
  const std::string peers = fs::absolute(set && *set ? set : "../shared/dos-peers").string();
  md << "\n### Per way to protected mode\n\n";
  const std::string own = fs::absolute(work + "/../dos").string();
  if (!fs::exists(peers + "/V86ON.COM") || !fs::exists(own + "/DPMIHOST.EXE")) {
    md << "Not measured: V86ON.COM is not in " << peers << " (FAXCRIER_DOS_PEERS), or DPMIHOST.EXE not in " << own
       << ".\n";
    return;
  }
  struct Way {
    const char* name;
    std::vector<std::string> peers;
  };
  const Way ways[] = {
      {"real mode (raw switch)", {}},
      {"V86 under V86ON.COM (VCPI)", {"F:\\V86ON.COM > NUL"}},
      {"DPMIHOST.EXE on real mode (DPMI)", {"LH G:\\DPMIHOST.EXE > NUL"}},
      {"DPMIHOST.EXE over V86ON.COM (DPMI over VCPI)", {"F:\\V86ON.COM > NUL", "LH G:\\DPMIHOST.EXE > NUL"}},
  };
  md << "| way | FAXCRIER.EXE | conventional memory held while running | full run / the same session with a "
        "program that ends at once (cycles=max) | target <= 1.2x | |\n|---|---|---|---|---|---|\n";
  const double size_kib = static_cast<double>(fs::file_size(base.dir + "/e/FAXCRIER.EXE")) / 1024;
  for (const Way& way : ways) {
    DosboxRun run = base;
    run.peers = way.peers;
    run.peers_dir = peers;
    run.own_peers_dir = own;
    HeldMemory m = MemoryHeld(run);
    DosboxRun quit = run, full = run;
    quit.dir = work + "/dos-quit";
    quit.reset = [] {};
    quit.lines = {"@ECHO OFF", "E:\\QUIT.COM > NUL"};
    full.lines = {"@ECHO OFF", "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N > NUL"};
    auto [f, q] = Compare(Dosbox(full), Dosbox(quit), 11, {std::string("the full run in DOSBox, ") + way.name, 0},
                          {std::string("QUIT.COM in DOSBox, ") + way.name, 0});
    double r = f.median / q.median;
    char line[512];
    std::snprintf(line, sizeof line, "| %s | %.1f KiB | %.1f KiB (%d blocks) | %s / %s = %.2fx | <= 1.2x | %s |\n",
                  way.name, size_kib, static_cast<double>(m.held) / 1024, m.count, Ms(f.median).c_str(),
                  Ms(q.median).c_str(), r, verdict(m.held > 0 && r <= 1.2));
    md << line;
  }
  md << "\nThe memory is what DOS's memory-control blocks give the program's PSP when it ends: under VCPI it "
        "holds its page directory and first-megabyte page table (12 KiB with their alignment) besides, under DPMI "
        "the host's private data.\n";
}

// FreeDOS (the boot floppy of the shared peers) in qemu, as the DOS tests
// run it: C: and D: FAT16 disks made from the sample system, E: holding
// the programs and the batch file, the floppy's CONFIG.SYS and
// AUTOEXEC.BAT replaced; E:\QEXIT.COM ends qemu. Each session is booted
// anew, its disks made again outside the timed part.
struct FreedosRun {
  std::string dir;     // the machine: its images, and c/ d/ e/ as laid
  std::string build;   // for make_sample and the DOS tools
  std::string peers;   // the boot floppy's folder
  std::vector<std::string> autoexec;  // lines before the batch file (the way's peers)
  std::vector<std::string> lines;     // the batch file's
};

std::string Mtools(const std::string& args) { return "MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1 " + args; }

// A 16 MiB disk with one FAT16 partition (type 0Eh) from sector 63, on
// qemu's geometry of 16 heads and 63 sectors, filled from `from`.
bool MakeFatDisk(const std::string& image, const std::string& from) {
  const uint32_t total = 16 * 2048, start = 63, count = total - start;
  std::string mbr(512, '\0');
  auto chs = [](uint32_t lba) {
    uint32_t c = lba / (16 * 63), h = lba / 63 % 16, sct = lba % 63 + 1;
    return std::string{static_cast<char>(h), static_cast<char>(sct | ((c >> 2) & 0xC0)), static_cast<char>(c & 0xFF)};
  };
  std::string entry = std::string(1, '\x80') + chs(start) + '\x0E' + chs(total - 1);
  for (uint32_t v : {start, count})
    for (int i = 0; i < 4; ++i) entry += static_cast<char>((v >> (8 * i)) & 0xFF);
  mbr.replace(0x1BE, entry.size(), entry);
  mbr[510] = '\x55';
  mbr[511] = '\xAA';
  std::ofstream(image, std::ios::binary) << mbr;
  fs::resize_file(image, uint64_t{total} * 512);
  std::string mkfs = Capture("command -v mkfs.fat || ls /usr/sbin/mkfs.fat /sbin/mkfs.fat 2>/dev/null | head -1");
  if (std::system((mkfs + " -F 16 -s 1 --offset 63 -h 63 -g 16/63 '" + image + "' " + std::to_string(count / 2) +
                   " > /dev/null 2>&1").c_str()) != 0)
    return false;
  std::string names;
  for (const auto& e : fs::directory_iterator(from)) names += " '" + e.path().string() + "'";
  return names.empty() ||
         std::system(Mtools("mcopy -s -m -i '" + image + "@@32256'" + names + " ::/ > /dev/null 2>&1").c_str()) == 0;
}

Command Freedos(const FreedosRun& run) {
  const std::string m = run.dir;
  Command c{{Capture("command -v qemu-system-i386"), "-m", "16", "-display", "none", "-serial", "none", "-parallel",
             "none", "-net", "none", "-icount", "shift=3,sleep=off", "-drive",
             "file=" + m + "/boot.img,format=raw,if=floppy", "-drive", "file=" + m + "/c.img,format=raw,if=ide,index=0",
             "-drive", "file=" + m + "/d.img,format=raw,if=ide,index=1", "-drive",
             "file=" + m + "/e.img,format=raw,if=ide,index=2", "-boot", "a", "-device",
             "isa-debug-exit,iobase=0xf4,iosize=0x04"},
            {},
            m};
  c.prepare = [run] {
    const std::string m = run.dir;
    fs::remove_all(m + "/c");
    fs::remove_all(m + "/d");
    LaySystem(run.build, m + "/sys", 0, 0);
    fs::copy(m + "/sys/c", m + "/c", fs::copy_options::recursive);
    fs::copy(m + "/sys/d", m + "/d", fs::copy_options::recursive);
    fs::remove_all(m + "/sys");
    std::string bat;
    for (const std::string& line : run.lines) bat += line + "\r\n";
    std::ofstream(m + "/e/RUN.BAT", std::ios::binary) << bat + ErrorlevelLines();
    fs::remove(m + "/e/LEVEL.TXT");
    std::string autoexec = "@ECHO OFF\r\n";
    for (const std::string& line : run.autoexec) autoexec += line + "\r\n";
    autoexec += "SET FD=C:\\FD\r\nC:\r\nCD \\\r\nCALL E:\\RUN.BAT\r\nE:\\QEXIT.COM\r\n";
    std::ofstream(m + "/AUTOEXEC.BAT", std::ios::binary) << autoexec;
    std::ofstream(m + "/CONFIG.SYS", std::ios::binary)
        << "SWITCHES=/N /F\r\nFILES=30\r\nBUFFERS=20\r\nLASTDRIVE=Z\r\nSHELL=A:\\COMMAND.COM A:\\ /E:2048 /P\r\n";
    fs::copy_file(run.peers + "/freedos-boot.img", m + "/boot.img", fs::copy_options::overwrite_existing);
    fs::permissions(m + "/boot.img", fs::perms::owner_read | fs::perms::owner_write);
    bool made = std::system(Mtools("mcopy -o -i '" + m + "/boot.img' '" + m + "/CONFIG.SYS' '" + m +
                                   "/AUTOEXEC.BAT' ::/ > /dev/null 2>&1")
                                .c_str()) == 0;
    for (const char* drive : {"c", "d", "e"})
      made = made && MakeFatDisk(m + "/" + drive + ".img", m + "/" + drive);
    if (!made) fs::remove(m + "/e.img");  // the run then ends without a level
  };
  c.exit_of = [m](int) {
    std::string level = Capture(Mtools("mtype -i '" + m + "/e.img@@32256' ::/LEVEL.TXT 2>/dev/null"));
    return level.empty() ? -1 : std::atoi(level.c_str());
  };
  return c;
}

// The DOS program on FreeDOS in qemu, in the ways FreeDOS offers it
// (VCPI is DOSBox's own: V86ON.COM needs it): a full run against a session
// that runs a program which ends at once.
void FreedosFigures(const std::string& build, const std::string& work, std::ostringstream& md,
                    const std::function<const char*(bool)>& verdict) {
  md << "\n### On FreeDOS in qemu\n\n";
  const char* set = std::getenv("FAXCRIER_DOS_PEERS");
  const std::string peers = fs::absolute(set && *set ? set : "../shared/dos-peers").string();
  const std::string dos = build + "/dos";
  for (const char* tool : {"qemu-system-i386", "mcopy", "mtype"})
    if (Capture(std::string("command -v ") + tool).empty()) {
      md << "Not measured: " << tool << " is not installed.\n";
      return;
    }
  if (!fs::exists(peers + "/freedos-boot.img") || !fs::exists(dos + "/QEXIT.COM") || !fs::exists(dos + "/DPMIHOST.EXE")) {
    md << "Not measured: freedos-boot.img is not in " << peers << ", or QEXIT.COM or DPMIHOST.EXE not in " << dos
       << ".\n";
    return;
  }
  md << "FreeDOS (kernel 2040, FreeCOM) booted from the shared peers' floppy in qemu (TCG, `-icount "
        "shift=3,sleep=off`, so that qemu runs by the instructions it counts), the sample system on FAT16 disks: "
        "each session from qemu's start to its end through QEXIT.COM, a full run against the same session "
        "running a program that ends at once.\n\n"
        "| way | full run / a program that ends at once | target <= 1.2x | |\n|---|---|---|---|\n";
  struct Way {
    const char* name;
    std::vector<std::string> autoexec;
  };
  const Way ways[] = {
      {"real mode (raw switch)", {}},
      {"DPMIHOST.EXE on real mode (DPMI)", {"E:\\DPMIHOST.EXE > NUL"}},
  };
  for (const Way& way : ways) {
    FreedosRun full{work + "/freedos-full", build, peers, way.autoexec,
                    {"@ECHO OFF", "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N > NUL"}};
    FreedosRun quit = full;
    quit.dir = work + "/freedos-quit";
    quit.lines = {"@ECHO OFF", "E:\\QUIT.COM > NUL"};
    for (const FreedosRun* r : {&full, &quit}) {
      fs::remove_all(r->dir);
      fs::create_directories(r->dir + "/e");
      fs::copy_file(dos + "/FAXCRIER.EXE", r->dir + "/e/FAXCRIER.EXE");
      fs::copy_file(dos + "/QEXIT.COM", r->dir + "/e/QEXIT.COM");
      fs::copy_file(dos + "/DPMIHOST.EXE", r->dir + "/e/DPMIHOST.EXE");
      std::ofstream(r->dir + "/e/QUIT.COM", std::ios::binary) << std::string("\xB8\x00\x4C\xCD\x21", 5);
    }
    auto [f, q] = Compare(Freedos(full), Freedos(quit), 7, {std::string("the full run on FreeDOS, ") + way.name, 0},
                          {std::string("QUIT.COM on FreeDOS, ") + way.name, 0});
    double r = f.median / q.median;
    char line[512];
    std::snprintf(line, sizeof line, "| %s | %s / %s = %.2fx | <= 1.2x | %s |\n", way.name, Ms(f.median).c_str(),
                  Ms(q.median).c_str(), r, verdict(r <= 1.2));
    md << line;
  }
}

void DosFigures(const std::string& build, const std::string& work, std::ostringstream& md,
                const std::function<const char*(bool)>& verdict) {
  const std::string exe = build + "/dos/FAXCRIER.EXE";
  const std::string watch = build + "/MCBWATCH.COM";
  md << "\n## The DOS program (FAXCRIER.EXE in DOSBox)\n\n";
  if (!fs::exists(exe) || Capture("command -v dosbox").empty() || !fs::exists(watch)) {
    md << "Not measured: FAXCRIER.EXE, MCBWATCH.COM or dosbox is missing.\n";
    return;
  }
  DosboxRun run;
  run.dir = work + "/dos";
  LaySystem(build, run.dir, 0, 0);
  run.reset = TreeReset(run.dir);
  fs::create_directories(run.dir + "/e");
  fs::copy_file(exe, run.dir + "/e/FAXCRIER.EXE", fs::copy_options::overwrite_existing);
  fs::copy_file(watch, run.dir + "/e/MCBWATCH.COM", fs::copy_options::overwrite_existing);
  if (fs::exists(build + "/CALLCNT.COM"))
    fs::copy_file(build + "/CALLCNT.COM", run.dir + "/e/CALLCNT.COM", fs::copy_options::overwrite_existing);
  std::ofstream(run.dir + "/e/QUIT.COM", std::ios::binary) << std::string("\xB8\x00\x4C\xCD\x21", 5);

  const double size_kib = static_cast<double>(fs::file_size(exe)) / 1024;
  char line[512];
  std::snprintf(line, sizeof line, "| FAXCRIER.EXE | %.1f KiB | <= 128 KiB | %s |\n", size_kib, verdict(size_kib <= 128));
  md << "| figure | value | target | |\n|---|---|---|---|\n" << line;

  HeldMemory m = MemoryHeld(run);
  if (m.held > 0) {
    double kib = static_cast<double>(m.held) / 1024;
    std::snprintf(line, sizeof line,
                  "| conventional memory held while running (%d blocks of its PSP: the program's own %.1f KiB, "
                  "its environment) | %.1f KiB | <= 192 KiB | %s |\n",
                  m.count, static_cast<double>(m.largest) / 1024, kib, verdict(kib <= 192));
    md << line;
  } else {
    md << "| conventional memory held while running | not recorded | <= 192 KiB | " << verdict(false) << " |\n";
  }

  // A full run against a program that ends at once, DOSBox started anew
  // for each, in turn.
  DosboxRun quit = run, full = run;
  quit.dir = work + "/dos-quit";
  quit.reset = [] {};
  fs::remove_all(quit.dir);
  fs::create_directories(quit.dir);
  fs::copy(run.dir, quit.dir, fs::copy_options::recursive);
  quit.lines = {"@ECHO OFF", "E:\\QUIT.COM > NUL"};
  full.lines = {"@ECHO OFF", "E:\\FAXCRIER.EXE D:\\ZFAX -H -L -N > NUL"};
  auto [f, q] = Compare(Dosbox(full), Dosbox(quit), 15, {"the full run in DOSBox", 0}, {"QUIT.COM in DOSBox", 0});
  double r = f.median / q.median;
  std::snprintf(line, sizeof line,
                "| full run -H -L -N in DOSBox (cycles=max) / DOSBox running a program that ends at once | "
                "%s / %s = %.2fx | <= 1.2x | %s |\n",
                Ms(f.median).c_str(), Ms(q.median).c_str(), r, verdict(r <= 1.2));
  md << line;
  // For comparison: an emulated CPU of fixed speed, about a fast 486.
  auto [f2, q2] = Compare(Dosbox(full, "fixed 50000"), Dosbox(quit, "fixed 50000"), 15,
                          {"the full run in DOSBox at fixed 50000", 0}, {"QUIT.COM in DOSBox at fixed 50000", 0});
  std::snprintf(line, sizeof line,
                "| the same with cycles=fixed 50000 (for comparison) | %s / %s = %.2fx | | |\n",
                Ms(f2.median).c_str(), Ms(q2.median).c_str(), f2.median / q2.median);
  md << line;
  // The program's start alone: loaded, in protected mode, its usage text
  // written, ended; what the full run does beyond that is its work.
  DosboxRun usage = run;
  usage.lines = {"@ECHO OFF", "E:\\FAXCRIER.EXE > NUL"};
  auto [u, q3] = Compare(Dosbox(usage), Dosbox(quit), 15, {"the usage text in DOSBox", 1}, {"QUIT.COM in DOSBox", 0});
  std::snprintf(line, sizeof line,
                "| the usage text alone (no parameter, exit 1) in DOSBox (cycles=max), for comparison | %s / %s = "
                "%.2fx | | |\n",
                Ms(u.median).c_str(), Ms(q3.median).c_str(), u.median / q3.median);
  md << line;
  // And at a slow emulated CPU: what of the run's work is instructions
  // shrinks with the speed, what is waiting does not.
  auto [f3, q4] = Compare(Dosbox(full, "fixed 3000"), Dosbox(quit, "fixed 3000"), 15,
                          {"the full run in DOSBox at fixed 3000", 0}, {"QUIT.COM in DOSBox at fixed 3000", 0});
  std::snprintf(line, sizeof line, "| the same with cycles=fixed 3000 (for comparison) | %s / %s = %.2fx | | |\n",
                Ms(f3.median).c_str(), Ms(q4.median).c_str(), f3.median / q4.median);
  md << line;
  const double above = f.median - q.median, start = u.median - q3.median;
  std::snprintf(line, sizeof line,
                "\nDOSBox's own start (%s) dominates every run. Above it, at cycles=max, the full run costs %s: "
                "%s of it the program's start alone (loading FAXCRIER.EXE, the switch to protected mode, the "
                "usage text), the other %s the run itself. At a fixed speed it costs much less: above DOSBox's "
                "start the full run costs %s at cycles=fixed 3000 and %s at fixed 50000. ",
                Ms(q.median).c_str(), Ms(above).c_str(), Ms(start).c_str(), Ms(above - start).c_str(),
                Ms(f3.median - q4.median).c_str(), Ms(f2.median - q2.median).c_str());
  md << line;
  std::snprintf(line, sizeof line,
                "A read of the platform's clock does not wait for a timer tick (only a sleep does, and a run "
                "sleeps only while another program holds a file it needs), so at a fixed speed the run costs "
                "little above DOSBox's start: %.2fx at fixed 50000, %.2fx at fixed 3000. At cycles=max, where "
                "DOSBox sets its own pace, the same run costs more, which this bench does not break down; there "
                "the target of 1.2x is %s.\n",
                f2.median / q2.median, f3.median / q4.median, f.median / q.median <= 1.2 ? "met" : "missed");
  md << line;
  DosCallFigures(run, md);
  DosWayFigures(run, work, md, verdict);
  FreedosFigures(build, work, md, verdict);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: faxcrier_bench <build dir> <output.md>\n");
    return 2;
  }
  const std::string build = fs::absolute(argv[1]).string();
  const std::string work = build + "/bench-work";
  g_work = work;
  const Command truth{{"/bin/true"}, {}, ""};
  std::ostringstream md;
  bool all_met = true;
  auto verdict = [&all_met](bool met) {
    all_met = all_met && met;
    return met ? "met" : "**missed**";
  };

  md << "# Benchmarks\n\n"
     << "Written by `make bench` (bench/bench.cc). Each figure is the median wall time of repeated runs, from\n"
     << "fork to the reaped child, with the baseline run in turn with the subject in the same session, pair by\n"
     << "pair, so that a machine shared with other builds and emulators slows both alike; a ratio is of two\n"
     << "medians of the same minutes.\n\n"
     << "Machine: " << Capture("nproc") << " cores, " << Capture("uname -sr") << ", "
     << Capture("date -u '+%Y-%m-%d %H:%M UTC'") << ".\n\n";

  // The usage path and the full run against a process that does nothing.
  md << "## Start-up and a whole run\n\n| case | faxcrier | baseline | ratio | target | |\n|---|---|---|---|---|---|\n";
  {
    auto [usage, base] =
        Compare({{build + "/faxcrier"}, {}, ""}, truth, 101, {"the usage text", 1}, {"/bin/true", 0});
    double r = usage.median / base.median;
    md << "| usage text (no parameter), exit " << usage.exit_code << " | " << Ms(usage.median) << " | /bin/true "
       << Ms(base.median) << " | " << Ratio(r) << " | <= 1.2x | " << verdict(r <= 1.2 && usage.exit_code == 1)
       << " |\n";
  }
  {
    std::string dir = work + "/sample";
    std::string drives = LaySystem(build, dir, 0, 0);
    auto [full, base] =
        Compare(FullRun(build, dir, drives), truth, 101, {"the full run on the sample system", 0}, {"/bin/true", 0});
    double r = full.median / base.median;
    md << "| full run -H -L -N on the sample system, exit " << full.exit_code << " | " << Ms(full.median)
       << " | /bin/true " << Ms(base.median) << " | " << Ratio(r) << " | <= 2x | "
       << verdict(r <= 2 && full.exit_code == 0) << " |\n";
  }
  // The same run with its files in memory (tmpfs), where there is one: what
  // the disk's creating, syncing, renaming and deleting of files adds.
  if (access("/dev/shm", W_OK) == 0) {
    std::string dir = "/dev/shm/faxcrier-bench-" + std::to_string(getpid());
    std::string drives = LaySystem(build, dir, 0, 0);
    auto [full, base] = Compare(FullRun(build, dir, drives), truth, 101,
                                {"the full run on the sample system on tmpfs", 0}, {"/bin/true", 0});
    md << "| the same, its files on tmpfs (for comparison), exit " << full.exit_code << " | " << Ms(full.median)
       << " | /bin/true " << Ms(base.median) << " | " << Ratio(full.median / base.median) << " | | |\n";
    fs::remove_all(dir);
  }

  // Large folders: the netmail numbering reads the whole folder, the fax
  // file is found in a large INFAX.
  md << "\n## Large folders (netmail messages, and 5,000 faxes in INFAX)\n\n"
     << "| messages | faxcrier | `ls -f` of both folders | ratio | peak memory | |\n|---|---|---|---|---|---|\n";
  std::map<int, Stats> full_by_size, ls_by_size;
  for (int messages : {100, 1000, 10000, 30000}) {
    std::string dir = work + "/folders";
    std::string drives = LaySystem(build, dir, messages, 5000);
    Command ls{{"/bin/ls", "-f", dir + "/c/FD/NETMAIL", dir + "/d/ZFAX/INFAX"}, {}, ""};
    int n = messages >= 10000 ? 21 : 41;
    const std::string size = " with " + std::to_string(messages) + " messages";
    auto [full, base] = Compare(FullRun(build, dir, drives), ls, n, {"the full run" + size, 0}, {"ls -f" + size, 0});
    full_by_size[messages] = full;
    ls_by_size[messages] = base;
    double r = full.median / base.median;
    bool last = messages == 30000;
    md << "| " << messages << " | " << Ms(full.median) << " (exit " << full.exit_code << ") | " << Ms(base.median)
       << " | " << Ratio(r) << " | " << full.max_rss_kb << " KiB | "
       << (last ? std::string("<= 3x: ") + verdict(r <= 3 && full.exit_code == 0) : std::string()) << " |\n";
  }
  {
    // Linear in the folder: one more message costs the run, measured
    // against what it costs the listing of the same folders, no more at
    // the top (10,000 to 30,000) than further down (1,000 to 10,000); the
    // listing takes the machine's own cost of a larger folder (caches).
    auto per_message = [](std::map<int, Stats>& by, int from, int to) {
      return (by[to].median - by[from].median) / (to - from);
    };
    double low = per_message(full_by_size, 1000, 10000), high = per_message(full_by_size, 10000, 30000);
    double ls_low = per_message(ls_by_size, 1000, 10000), ls_high = per_message(ls_by_size, 10000, 30000);
    double rel_low = low / std::max(ls_low, 1e-9), rel_high = high / std::max(ls_high, 1e-9);
    double grow_mem = static_cast<double>(full_by_size[30000].max_rss_kb) /
                      static_cast<double>(std::max(1L, full_by_size[100].max_rss_kb));
    char line[640];
    std::snprintf(line, sizeof line,
                  "\nOne more message costs the run %.2f us between 1,000 and 10,000 messages (the listing %.2f us, "
                  "%.2fx) and %.2f us between 10,000 and 30,000 (the listing %.2f us, %.2fx); target: growing no "
                  "faster than the folder, ",
                  low * 1e6, ls_low * 1e6, rel_low, high * 1e6, ls_high * 1e6, rel_high);
    md << line << verdict(rel_high <= rel_low * 1.25) << ". Peak memory at 30,000 messages is " << Ratio(grow_mem)
       << " that at 100 (target: the same, within 10%: " << verdict(grow_mem <= 1.10) << ").\n";
  }

  NumberingFigures(build, work, md, verdict);
  SystemCallFigures(build, work, md);

  // The lock budget: ZFAX.CFG held with "deny read" by another process.
  md << "\n## Lock budget\n\n";
  {
    std::string dir = work + "/locked";
    std::string drives = LaySystem(build, dir, 0, 0);
    pid_t holder = HoldDenyRead(dir + "/d/ZFAX/ZFAX.CFG");
    Sample s = RunOnce(FullRun(build, dir, drives));
    if (holder > 0) {
      kill(holder, SIGTERM);
      waitpid(holder, nullptr, 0);
    }
    double off = (s.seconds - 15.5) / 15.5;
    md << "ZFAX.CFG held with deny-read sharing by another process: the run ended with exit code " << s.exit_code
       << " after " << Ms(s.seconds) << " (31 refused opens, 500 ms apart: 15.5 s; off by "
       << Ratio(off * 100).substr(0, Ratio(off * 100).size() - 1) << "%, target within 5%: "
       << verdict(holder > 0 && s.exit_code == 162 && off > -0.05 && off < 0.05) << ").\n";
  }
  DosFigures(build, work, md, verdict);

  md << "\n## Before\n\n"
     << "The same bench (`make bench`) on the code before each directory was kept by handle, each name looked at and "
        "opened from it in one step, each sharing open cut to the lock calls it needs and a large listing kept as "
        "hashes (2027-01-04 05:30 UTC, the machine as loaded as now): usage text 0.82 ms / /bin/true 2.59 ms; full "
        "run 4.66 ms / 3.17 ms = 1.47x (on tmpfs 1.29x); 30,000 messages 2.75x `ls -f`, peak memory 1.25x that at "
        "100; the crowded folder of 100,000 entries 5.37x `ls -f` (336.53 ms); FAXCRIER.EXE in DOSBox at "
        "cycles=max 1.37x a program that ends at once.\n\n"
     << "Before the numbering looked only at the messages that decide, the host asked after its standard handles "
        "one by one, a console line took two writes and a write on DOS asked for its position first "
        "(2027-01-04 07:12 UTC): usage text 0.62 ms / /bin/true 0.51 ms = 1.23x; full run 1.33 ms / "
        "0.54 ms = 2.46x (on tmpfs 1.89x); 30,000 messages 3.18x `ls -f`, peak memory 1.05x that at 100; the "
        "crowded folder of 100,000 entries 4.03x `ls -f` (119.71 ms / 29.71 ms); 360 system calls in the full run; "
        "FAXCRIER.EXE in DOSBox at cycles=max 1.63x a program that ends at once (1.61x to 1.73x by way), 184 DOS "
        "calls.\n";
  md << "\n" << (all_met ? "Every target met." : "Some targets missed: see **missed** above.") << "\n";
  fs::remove_all(work);

  std::ofstream(argv[2]) << md.str();
  std::fputs(md.str().c_str(), stdout);
  return 0;
}
