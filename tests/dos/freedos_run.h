// The DOS tests' second engine: FreeDOS (kernel 2040, FreeCOM as its
// COMMAND.COM) booted from a copy of ../shared/dos-peers/freedos-boot.img
// in qemu (TCG, no KVM), on FAT16 hard disks made from the scene's
// drives. The same DosRun as DOSBox takes: C: and D: are the first
// partitions of the first two IDE disks, filled from root/c and root/d
// (hidden and system bits from user.DOSATTRIB, read-only from the file
// mode, as the Linux program reads them) and read back into them after
// the run, so the tests compare the files byte for byte as they do after
// DOSBox; E: holds FAXCRIER.EXE, the test's programs and the batch file,
// and every file on it comes back in DosResult::files (the DPMI host's
// account in DosResult::host).
//
// The floppy's CONFIG.SYS and AUTOEXEC.BAT are replaced (mtools): the
// autoexec SETs the scene's variables, calls E:\RUN.BAT and then
// E:\QEXIT.COM, which flushes DOS's buffers and ends qemu through its
// isa-debug-exit port. qemu counts time by the instructions it runs
// (-icount), so a run takes the same emulated time however busy the
// machine is, and the RTC starts at the scene's clock; SETCLOCK.COM sets
// DOS's date and time once more just before the program. A machine that
// has not ended within its time is read (the text screen, through qemu's
// monitor) and killed: the screen comes back in DosResult::log.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dosbox_run.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc::testing {

// A tool on PATH or in the system folders that a user's PATH may lack
// (mkfs.fat lives in /usr/sbin).
inline std::string FindTool(const std::string& name) {
  std::string found = FindOnPath(name);
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"})
    if (found.empty() && access((dir + name).c_str(), X_OK) == 0) found = dir + name;
  return found;
}

inline std::string FreedosBootImage() { return DosPeersDir() + "/freedos-boot.img"; }

// The DOS tests' own programs, built beside FAXCRIER.EXE.
inline std::string DosToolPath(const std::string& name) {
  return std::filesystem::path(kDosExe).parent_path().string() + "/" + name;
}

// Empty when FreeDOS runs can be made here, else what is missing. The
// boot floppy is a peer: a clone without the peers' folder skips.
inline std::string FreedosMissing() {
  for (const char* tool : {"qemu-system-i386", "mcopy", "mattrib", "mdir", "mkfs.fat"})
    if (FindTool(tool).empty()) return std::string(tool) + " is not installed (qemu-system-x86, mtools, dosfstools)";
  if (!HostFileExists(DosToolPath("QEXIT.COM"))) return "QEXIT.COM is not built";
  if (!HostFileExists(FreedosBootImage()))
    return "freedos-boot.img is not in " + DosPeersDir() + " (FAXCRIER_DOS_PEERS)";
  return {};
}

// A hard disk as qemu's IDE disks show it to the BIOS: 16 heads, 63
// sectors a track. The FAT16 partition (type 0Eh, reached by LBA) starts
// at sector 63 and fills the rest.
constexpr uint32_t kDiskHeads = 16, kDiskSectors = 63, kPartitionStart = 63;
inline std::string ImageAt(const std::string& image) { return image + "@@" + std::to_string(kPartitionStart * 512); }

inline std::string ChsBytes(uint32_t lba) {
  uint32_t c = lba / (kDiskHeads * kDiskSectors), h = lba / kDiskSectors % kDiskHeads, s = lba % kDiskSectors + 1;
  if (c > 1023) c = 1023, h = kDiskHeads - 1, s = kDiskSectors;
  return {static_cast<char>(h), static_cast<char>(s | ((c >> 2) & 0xC0)), static_cast<char>(c & 0xFF)};
}

// Runs a tool and gives its output; a failure is the test's failure.
inline RunResult RunTool(const std::string& tool, const std::vector<std::string>& args, bool must_succeed = true) {
  RunOptions options;
  options.program = FindTool(tool);
  options.args = args;
  options.env = {{"MTOOLS_SKIP_CHECK", "1"}, {"MTOOLS_NO_VFAT", "1"}};
  RunResult r = RunProgram(options);
  if (must_succeed && r.exit_code != 0) {
    std::string line = tool;
    for (const auto& a : args) line += " " + a;
    ADD_FAILURE() << line << ": exit " << r.exit_code << "\n" << r.out << r.err;
  }
  return r;
}

// The DOS attributes that the Linux program sees on a host file.
inline std::string MattribFlags(const std::string& host_path) {
  char value[16] = {};
  uint8_t attributes = 0x20;
  ssize_t n = getxattr(host_path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
  if (n > 0) attributes = static_cast<uint8_t>(std::strtoul(value, nullptr, 16));
  struct stat st;
  if (stat(host_path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) attributes |= 0x01;
  std::string flags;
  flags += attributes & 0x01 ? "+r" : "-r";
  flags += attributes & 0x02 ? " +h" : " -h";
  flags += attributes & 0x04 ? " +s" : " -s";
  flags += attributes & 0x20 ? " +a" : " -a";
  return flags;
}

// A raw disk of `mib` MiB with one FAT16 partition holding what `dir`
// holds (names as they are, 8.3), attributes included.
inline void MakeFatDisk(const std::string& image, const std::string& dir, uint32_t mib) {
  const uint32_t total = mib * 2048;
  std::string mbr(512, '\0');
  std::string entry = std::string(1, '\x80') + ChsBytes(kPartitionStart) + '\x0E' + ChsBytes(total - 1);
  const uint32_t count = total - kPartitionStart;
  for (uint32_t v : {kPartitionStart, count})
    for (int i = 0; i < 4; ++i) entry += static_cast<char>((v >> (8 * i)) & 0xFF);
  mbr.replace(0x1BE, entry.size(), entry);
  mbr[510] = '\x55', mbr[511] = '\xAA';
  WriteHostFile(image, mbr);
  std::filesystem::resize_file(image, uint64_t(total) * 512);
  // A small disk (a full one's) has clusters of one sector: FAT16 needs
  // at least 4085 of them.
  const std::string cluster = mib <= 16 ? "1" : "4";
  RunTool("mkfs.fat", {"-F", "16", "-s", cluster, "--offset", std::to_string(kPartitionStart), "-h", std::to_string(kPartitionStart),
                       "-g", "16/63", image, std::to_string(count / 2)});
  namespace fs = std::filesystem;
  if (!fs::is_directory(dir)) return;
  std::vector<std::string> args = {"-s", "-m", "-i", ImageAt(image)};
  for (const auto& entry_path : fs::directory_iterator(dir)) args.push_back(entry_path.path().string());
  if (args.size() == 4) return;
  args.push_back("::/");
  RunTool("mcopy", args);
  for (const auto& entry_path : fs::recursive_directory_iterator(dir)) {
    if (!entry_path.is_regular_file()) continue;
    std::string flags = MattribFlags(entry_path.path().string());
    std::vector<std::string> attrib_args;
    for (size_t at = 0; at < flags.size(); at += 3) attrib_args.push_back(flags.substr(at, 2));
    attrib_args.insert(attrib_args.end(), {"-i", ImageAt(image), "::/" + fs::relative(entry_path.path(), dir).string()});
    RunTool("mattrib", attrib_args);
  }
}

// Puts what the disk holds in place of what `dir` holds.
inline void ReadFatDisk(const std::string& image, const std::string& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  for (const auto& entry : fs::directory_iterator(dir)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(entry.path());
  }
  RunResult listing = RunTool("mdir", {"-b", "-a", "-i", ImageAt(image), "::/"}, false);
  if (listing.exit_code != 0 || listing.out.empty()) return;  // an empty disk
  RunTool("mcopy", {"-s", "-n", "-m", "-i", ImageAt(image), "::/*", dir + "/"});
}

// The bytes free on a disk, as DOS will report them.
inline uint64_t FatDiskFree(const std::string& image) {
  RunResult r = RunTool("mdir", {"-a", "-i", ImageAt(image), "::/"});
  const std::string marker = " bytes free";
  size_t end = r.out.rfind(marker);
  if (end == std::string::npos) return 0;
  size_t start = r.out.rfind('\n', end);
  std::string digits;
  for (size_t i = start + 1; i < end; ++i)
    if (r.out[i] >= '0' && r.out[i] <= '9') digits += r.out[i];
  return std::strtoull(digits.c_str(), nullptr, 10);
}

// SETCLOCK.COM for FreeDOS: the clock's date and time through DOS
// (INT 21h AH=2Bh and AH=2Dh), a tenth into its second: the kernel keeps
// the time in timer ticks and, set at .00, reads back the second before.
inline std::string FreedosSetterCom(const Clock& clock) {
  auto b = [](int v) { return static_cast<char>(v & 0xFF); };
  return std::string{b(0xB4), b(0x2B),                                             // mov ah,2Bh
                     b(0xB9), b(clock.year), b(clock.year >> 8),                    // mov cx,year
                     b(0xBA), b(clock.day), b(clock.month),                         // mov dx,month:day
                     b(0xCD), b(0x21),                                              // int 21h
                     b(0xB4), b(0x2D),                                              // mov ah,2Dh
                     b(0xB9), b(clock.minute), b(clock.hour),                       // mov cx,hour:minute
                     b(0xBA), b(10), b(clock.second),                               // mov dx,second:10
                     b(0xCD), b(0x21),                                              // int 21h
                     b(0xB8), b(0x00), b(0x4C), b(0xCD), b(0x21)};                  // mov ax,4C00h; int 21h
}

// The text screen from qemu's monitor answer to "xp /2000hx 0xb8000":
// 25 rows of 80 characters, trailing blanks and empty rows dropped.
inline std::string ScreenText(const std::string& monitor) {
  std::string chars;
  for (size_t at = monitor.find("0x"); at != std::string::npos && chars.size() < 2000; at = monitor.find("0x", at + 2)) {
    if (at > 0 && monitor[at - 1] != ' ') continue;  // the address column
    unsigned cell = static_cast<unsigned>(std::strtoul(monitor.c_str() + at + 2, nullptr, 16));
    unsigned char c = cell & 0xFF;
    chars += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : c == 0 ? ' ' : '.';
  }
  std::string text;
  for (size_t row = 0; row * 80 < chars.size(); ++row) {
    std::string line = chars.substr(row * 80, 80);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  while (text.size() >= 2 && text.substr(text.size() - 2) == "\n\n") text.pop_back();
  return text;
}

// Asks qemu's monitor on the socket for the text screen.
inline std::string ReadScreen(const std::string& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return "(the monitor did not answer)\n";
  }
  auto read_until_prompt = [fd](std::string& into) {
    pollfd p{fd, POLLIN, 0};
    char buf[4096];
    while (into.find("(qemu)", into.size() > 4096 ? into.size() - 4096 : 0) == std::string::npos ||
           into.rfind("(qemu)") + 8 < into.size()) {
      if (poll(&p, 1, 5000) <= 0) return;
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return;
      into.append(buf, static_cast<size_t>(n));
    }
  };
  std::string greeting, answer;
  read_until_prompt(greeting);
  const char command[] = "xp /2000hx 0xb8000\n";
  if (write(fd, command, sizeof command - 1) < 0) answer = "";
  read_until_prompt(answer);
  close(fd);
  size_t first = answer.find("b8000:");
  return ScreenText(first == std::string::npos ? std::string() : answer.substr(first));
}

struct MachineEnd {
  int status = -1;      // qemu's exit status (1: QEXIT.COM ended it); -1 when it was killed
  std::string screen;   // the text screen of a machine that was killed
};

// Starts qemu with `args`, waits up to `seconds` for it to end, else reads
// its screen through the monitor socket and kills it.
inline MachineEnd RunMachine(const std::vector<std::string>& args, const std::string& socket_path,
                             const std::string& stderr_path, int seconds) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0), dup2(null, 1), dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  MachineEnd end;
  if (pid < 0) return end;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      end.screen = ReadScreen(socket_path);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return end;
}

// The floppy's CONFIG.SYS: no pause at the start, room for the scene's
// variables, DOS 5.0's version number unless the run asks for the kernel's own.
inline std::string FreedosConfig(const DosRun& run) {
  std::string config = "SWITCHES=/N /F\r\nFILES=30\r\nBUFFERS=20\r\nLASTDRIVE=Z\r\n";
  if (run.freedos_version_5) config += "VERSION=5.0\r\n";
  config += "SHELL=A:\\COMMAND.COM A:\\ /E:2048 /P\r\n";
  return config;
}

// The DPMI host, when the way has it, loads before the scene's variables
// and gives its account after the batch, as in DOSBox; there are no
// upper memory blocks here (no memory manager), so it sits low.
inline std::string FreedosAutoexec(const DosRun& run) {
  std::string bat = "@ECHO OFF\r\n";
  if (WayWithHost(run.way)) bat += "E:\\DPMIHOST.EXE > NUL\r\n";
  for (const auto& [name, value] : run.env) bat += "SET " + name + "=" + value + "\r\n";
  bat += "C:\r\nCD \\\r\nCALL E:\\RUN.BAT\r\n";
  if (WayWithHost(run.way)) bat += "E:\\DPMIHOST.EXE /S > E:\\DPMIHOST.TXT\r\n";
  bat += "E:\\QEXIT.COM\r\n";
  return bat;
}

inline DosResult RunInFreedos(const DosRun& run) {
  namespace fs = std::filesystem;
  TempDir machine, e;
  DosResult result;
  WriteHostFile(e / "FAXCRIER.EXE", ReadHostFile(run.exe));
  WriteHostFile(e / "SETCLOCK.COM", FreedosSetterCom(run.clock));
  WriteHostFile(e / "QEXIT.COM", ReadHostFile(DosToolPath("QEXIT.COM")));
  std::string own;
  for (const auto& line : run.own_batch) own += line + "\r\n";
  WriteHostFile(e / "RUN.BAT", run.own_batch.empty() ? BatchFile(run) : own);
  for (const auto& [name, bytes] : run.tools) WriteHostFile(e / name, bytes);
  if (WayWithHost(run.way)) WriteHostFile(e / "DPMIHOST.EXE", ReadHostFile(OwnPeersDir() + "/DPMIHOST.EXE"));
  for (const char* drive : {"c", "d"}) fs::create_directories(run.root + "/" + drive);

  const std::string boot = machine / "boot.img";
  fs::copy_file(FreedosBootImage(), boot);
  fs::permissions(boot, fs::perms::owner_read | fs::perms::owner_write);
  WriteHostFile(machine / "CONFIG.SYS", FreedosConfig(run));
  WriteHostFile(machine / "AUTOEXEC.BAT", FreedosAutoexec(run));
  RunTool("mcopy", {"-o", "-i", boot, machine / "CONFIG.SYS", machine / "AUTOEXEC.BAT", "::/"});
  MakeFatDisk(machine / "c.img", run.root + "/c", run.freedos_disk_mib[0]);
  MakeFatDisk(machine / "d.img", run.root + "/d", run.freedos_disk_mib[1]);
  MakeFatDisk(machine / "e.img", e.path(), 64);
  if (run.freedos_before_boot) run.freedos_before_boot(machine.path());

  char rtc[64];
  std::snprintf(rtc, sizeof rtc, "base=%04d-%02d-%02dT%02d:%02d:%02d,clock=vm", run.clock.year, run.clock.month,
                run.clock.day, run.clock.hour, run.clock.minute, run.clock.second);
  const std::string socket_path = machine / "monitor";
  std::vector<std::string> args = {FindTool("qemu-system-i386"), "-m", "16", "-display", "none", "-serial", "none",
                                   "-parallel", "none", "-net", "none", "-rtc", rtc,
                                   // 2^3 ns of emulated time per instruction: the waits of the BIOS
                                   // and the boot pass quickly, a run of the program takes some
                                   // tens of milliseconds of its clock.
                                   "-icount", "shift=3,sleep=off",
                                   "-monitor", "unix:" + socket_path + ",server=on,wait=off",
                                   "-drive", "file=" + boot + ",format=raw,if=floppy",
                                   "-drive", "file=" + machine / "c.img" + ",format=raw,if=ide,index=0",
                                   "-drive", "file=" + machine / "d.img" + ",format=raw,if=ide,index=1",
                                   "-drive", "file=" + machine / "e.img" + ",format=raw,if=ide,index=2",
                                   "-boot", "a", "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04"};
  MachineEnd end = RunMachine(args, socket_path, machine / "qemu.err", run.freedos_seconds);
  result.log = "FreeDOS in qemu: ";
  if (end.status < 0)
    result.log += "did not end within " + std::to_string(run.freedos_seconds) + " s and was killed; its screen:\n" +
                  end.screen;
  else if (end.status == 1)
    result.log += "ended by QEXIT.COM\n";
  else
    result.log += "qemu ended with " + std::to_string(end.status) + "\n";
  if (HostFileExists(machine / "qemu.err")) result.log += ReadHostFile(machine / "qemu.err");

  ReadFatDisk(machine / "c.img", run.root + "/c");
  ReadFatDisk(machine / "d.img", run.root + "/d");
  TempDir e_after;
  ReadFatDisk(machine / "e.img", e_after.path());
  for (const auto& entry : fs::directory_iterator(e_after.path()))
    if (entry.is_regular_file()) result.files[entry.path().filename().string()] = ReadHostFile(entry.path().string());
  if (result.files.count("OUT.TXT")) result.out = result.files["OUT.TXT"];
  if (result.files.count("SCREEN.TXT")) result.batch_out = result.files["SCREEN.TXT"];
  if (result.files.count("LEVEL.TXT")) result.errorlevel = std::atoi(result.files["LEVEL.TXT"].c_str());
  if (WayWithHost(run.way)) result.files.erase("DPMIHOST.EXE");
  TakeHostAccount(run, result);
  return result;
}

}  // namespace fc::testing
