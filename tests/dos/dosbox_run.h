// Runs the DOS program FAXCRIER.EXE inside DOSBox, headless, on a DOS tree
// in host directories, as a mailer's batch file runs it: the scene's C:
// and D: mounted, its variables SET, the program's output redirected to a
// file, its errorlevel written to another. The program and the batch file
// live on a drive of their own (E:), so the scene's drives hold only the
// scene's files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc::testing {

inline const char kDosExe[] = FAXCRIER_DOS_EXE;

// Where DOSBox is, or empty.
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

// What the DOS tests need is here: FAXCRIER.EXE built, DOSBox and faketime
// installed. Empty when so, else what is missing.
inline std::string DosTestsMissing() {
  if (std::string(kDosExe).empty() || !HostFileExists(kDosExe)) return "FAXCRIER.EXE is not built";
  if (FindOnPath("dosbox").empty()) return "dosbox is not installed";
  if (!HostFileExists("/usr/bin/faketime")) return "faketime is not installed";
  return {};
}

// CI sets FAXCRIER_REQUIRE_DOSBOX=1: there a DOS test that cannot run fails.
#define SKIP_WITHOUT_DOSBOX() SKIP_WITHOUT_DOSBOX_FOR(::fc::testing::Way::kReal)

// The same for a run on one of the ways, whose peers must be there too.
// The tests' own peers are built beside FAXCRIER.EXE: one missing fails
// under CI like a missing DOSBox. The shared peers are not part of the
// project: a clone without their folder skips the runs that need them,
// also under CI; where the folder is there, a peer missing from it fails
// under CI too.
#define SKIP_WITHOUT_DOSBOX_FOR(way)                                                   \
  do {                                                                                 \
    const char* required = std::getenv("FAXCRIER_REQUIRE_DOSBOX");                     \
    const bool must_run = required && std::string(required) == "1";                    \
    std::string missing = ::fc::testing::DosTestsMissing();                            \
    if (missing.empty()) missing = ::fc::testing::OwnPeersMissing(way);                \
    if (!missing.empty()) {                                                            \
      if (must_run) FAIL() << missing << " (required)";                                \
      GTEST_SKIP() << missing;                                                         \
    }                                                                                  \
    missing = ::fc::testing::PeersMissing(way);                                        \
    if (!missing.empty()) {                                                            \
      if (must_run && ::fc::testing::DosPeersFolderThere()) FAIL() << missing << " (required)"; \
      GTEST_SKIP() << missing;                                                         \
    }                                                                                  \
  } while (0)

struct Clock {
  int year = 1994, month = 3, day = 7, hour = 9, minute = 5, second = 30;

  // "1994-03-07 09:05:30", faketime's frozen form.
  std::string Text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return buf;
  }

  // A .COM program that sets DOSBox's time of day to this clock's second
  // by writing the BIOS tick count (0040:006C), from which DOSBox reads the
  // DOS time; DOSBox 0.74 has no INT 21h function to set it. DOSBox's
  // clock starts at the faked time when it starts under faketime, and runs
  // on through its own start and the batch file; set again just before
  // FAXCRIER.EXE, it shows the same second as the Linux program's frozen
  // clock for the whole run. The date is faketime's.
  std::string SetterCom() const {
    const uint64_t seconds = uint64_t(hour) * 3600 + uint64_t(minute) * 60 + uint64_t(second);
    const uint32_t ticks = static_cast<uint32_t>((seconds * 1193180 + 65535) / 65536);
    auto b = [](uint32_t v) { return static_cast<char>(v & 0xFF); };
    return std::string{b(0xB8), b(0x40), b(0x00),                                 // mov ax,0040h
                       b(0x8E), b(0xC0),                                          // mov es,ax
                       b(0xFA),                                                   // cli
                       b(0x26), b(0xC7), b(0x06), b(0x6C), b(0x00), b(ticks), b(ticks >> 8),   // mov es:[6Ch],lo
                       b(0x26), b(0xC7), b(0x06), b(0x6E), b(0x00), b(ticks >> 16), b(ticks >> 24),  // mov es:[6Eh],hi
                       b(0xFB),                                                   // sti
                       b(0xB8), b(0x00), b(0x4C), b(0xCD), b(0x21)};              // mov ax,4C00h; int 21h
  }
};

// How DOS runs when FAXCRIER.EXE starts: DOSBox's real mode; V86 mode
// with VCPI (V86ON.COM, through DOSBox's own VCPI); the tests' DPMI host
// (DPMIHOST.EXE) on real mode; the host over V86ON's VCPI; V86 mode
// without VCPI (V86ON.COM, then NOVCPI.COM, which refuses VCPI).
enum class Way { kReal, kVcpi, kDpmi, kDpmiOverVcpi, kV86WithoutVcpi };

inline const char* WayName(Way way) {
  switch (way) {
    case Way::kReal: return "Real";
    case Way::kVcpi: return "Vcpi";
    case Way::kDpmi: return "Dpmi";
    case Way::kDpmiOverVcpi: return "DpmiOverVcpi";
    case Way::kV86WithoutVcpi: return "V86WithoutVcpi";
  }
  return "?";
}

inline void PrintTo(Way way, std::ostream* os) { *os << WayName(way); }

inline const Way kEveryWay[] = {Way::kReal, Way::kVcpi, Way::kDpmi, Way::kDpmiOverVcpi};

// The Linux program's console text with DOS's line ends.
inline std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// "Runtime error 100 at 0001:2A3C." keeps "Runtime error 100 at".
inline std::string WithoutErrorAddress(std::string text) {
  const std::string marker = "Runtime error ";
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    size_t address = text.find(" at ", at);
    size_t end = address == std::string::npos ? std::string::npos : text.find('.', address);
    if (end != std::string::npos) text.replace(address + 4, end - address - 4, "SSSS:OOOO");
  }
  return text;
}

// The peers' folder: FAXCRIER_DOS_PEERS, else dos-peers/ in the shared
// folder beside the source tree.
inline std::string DosPeersDir() {
  const char* set = std::getenv("FAXCRIER_DOS_PEERS");
  if (set && *set) return set;
  return std::string(FAXCRIER_SOURCE_DIR) + "/../shared/dos-peers";
}

// Whether the peers' folder is there at all (a fresh clone has none).
inline bool DosPeersFolderThere() { return HostFileExists(DosPeersDir() + "/README.md"); }

// The ways that start V86 mode with V86ON.COM from the shared folder, and
// those that load the tests' own DPMI host.
inline bool WayInV86(Way way) {
  return way == Way::kVcpi || way == Way::kDpmiOverVcpi || way == Way::kV86WithoutVcpi;
}
inline bool WayWithHost(Way way) { return way == Way::kDpmi || way == Way::kDpmiOverVcpi; }

// Where the tests' own peers are built: beside FAXCRIER.EXE.
inline std::string OwnPeersDir() { return std::filesystem::path(kDosExe).parent_path().string(); }

// Empty when the way's shared peers are there, else what is missing.
inline std::string PeersMissing(Way way) {
  if (WayInV86(way) && !HostFileExists(DosPeersDir() + "/V86ON.COM"))
    return "V86ON.COM is not in " + DosPeersDir() + " (FAXCRIER_DOS_PEERS)";
  return {};
}

// Empty when the way's own peers are built, else what is missing.
inline std::string OwnPeersMissing(Way way) {
  if (WayWithHost(way) && !HostFileExists(OwnPeersDir() + "/DPMIHOST.EXE")) return "DPMIHOST.EXE is not built";
  if (way == Way::kV86WithoutVcpi && !HostFileExists(OwnPeersDir() + "/NOVCPI.COM")) return "NOVCPI.COM is not built";
  return {};
}

// The autoexec lines that load the way's peers: V86ON.COM from F: (each
// DOSBox session starts in real mode), the own peers from G:, the DPMI
// host into an upper memory block, where DOSBox has one, so that the
// conventional memory free is what it is without a host.
// `host_switches` go to the DPMI host (" /L": a small pool).
inline std::vector<std::string> PeerLines(Way way, const std::string& host_switches = "") {
  std::vector<std::string> lines;
  if (WayInV86(way)) lines.push_back("F:\\V86ON.COM > NUL");
  if (way == Way::kV86WithoutVcpi) lines.push_back("G:\\NOVCPI.COM > NUL");
  if (WayWithHost(way)) lines.push_back("LH G:\\DPMIHOST.EXE" + host_switches + " > NUL");
  return lines;
}

// The host's account of the session, after the batch: how many clients it
// served and which calls it refused.
inline std::vector<std::string> PeerLinesAfter(Way way) {
  if (!WayWithHost(way)) return {};
  return {"G:\\DPMIHOST.EXE /S > E:\\DPMIHOST.TXT"};
}

// Where the DOS program runs: DOSBox (dosbox_run.h), or FreeDOS in qemu
// (freedos_run.h), a real DOS kernel. dos_engines.h runs a DosRun on either.
enum class Engine { kDosbox, kFreedos };

inline const char* EngineName(Engine engine) { return engine == Engine::kDosbox ? "Dosbox" : "Freedos"; }

struct DosRun {
  std::string root;                          // holds c/ and d/ (the scene's drives)
  std::map<std::string, std::string> env;    // SET in the autoexec
  std::vector<std::string> args;             // FAXCRIER.EXE's parameters
  Clock clock;
  std::string exe = kDosExe;
  // Extra lines of the batch file after the errorlevel is recorded.
  std::vector<std::string> batch_after;
  // Programs of the test's own, put on E: beside FAXCRIER.EXE, and the
  // batch lines that run them before it.
  std::map<std::string, std::string> tools;
  std::vector<std::string> batch_before;
  // A batch file of the test's own in place of the one above (lines
  // without their CR LF); its output goes where its lines send it.
  std::vector<std::string> own_batch;
  // False: FAXCRIER.EXE writes to DOSBox's screen, not to E:\OUT.TXT.
  bool redirect = true;
  // The peers loaded in the session before the batch runs: the V86 rig and
  // the DPMI host that put FAXCRIER.EXE on each of its ways.
  Way way = Way::kReal;
  // True where the test has the DPMI host refuse calls on purpose: its
  // account is then the test's to judge.
  bool refusals_expected = false;
  // DOSBox only: what the DPMI host is started with beside its name.
  std::string host_switches;
  // DOSBox's speed. Fixed cycles make a run take the same emulated time
  // however busy the machine is, so the clock cannot pass into the next
  // second during it.
  std::string cycles = "fixed 50000";
  Engine engine = Engine::kDosbox;
  // FreeDOS only: the kernel answers DOS 5.0, as DOSBox does, unless false
  // (then 7.10); the sizes of C: and D:; a look at the machine's folder
  // (its disk images c.img, d.img, e.img) just before it boots; the time
  // the machine has to end, in seconds of the host's clock (qemu's own
  // clock counts instructions): generous, since a busy machine slows a
  // boot of twenty runs from 10 s to over a minute.
  bool freedos_version_5 = true;
  uint32_t freedos_disk_mib[2] = {64, 64};
  std::function<void(const std::string& machine_dir)> freedos_before_boot;
  int freedos_seconds = 240;
};

struct DosResult {
  int errorlevel = -1;   // -1: none recorded
  std::string out;       // what FAXCRIER.EXE wrote to standard output
  std::string batch_out; // what the batch lines wrote to E:\SCREEN.TXT
  std::string log;       // DOSBox's own output, for failures
  std::string host;      // the DPMI host's account ("DPMIHOST: 1 clients, 0 refused"), or empty
  std::map<std::string, std::string> files;  // every file left on E:, by name
};

// The batch file: the clock, the program, then the errorlevel found by
// testing it against every value from 255 down.
inline std::string BatchFile(const DosRun& run) {
  std::string bat = "@ECHO OFF\r\nE:\\SETCLOCK.COM\r\n";
  for (const auto& line : run.batch_before) bat += line + "\r\n";
  bat += "E:\\FAXCRIER.EXE";
  for (const auto& a : run.args) bat += " " + a;
  bat += run.redirect ? " > E:\\OUT.TXT\r\n" : "\r\n";
  for (int level = 255; level >= 0; --level)
    bat += "IF ERRORLEVEL " + std::to_string(level) + " GOTO L" + std::to_string(level) + "\r\n";
  for (int level = 255; level >= 0; --level)
    bat += ":L" + std::to_string(level) + "\r\nECHO " + std::to_string(level) + " > E:\\LEVEL.TXT\r\nGOTO DONE\r\n";
  bat += ":DONE\r\n";
  for (const auto& line : run.batch_after) bat += line + "\r\n";
  return bat;
}

inline std::string DosboxConf(const DosRun& run, const std::string& e_drive) {
  // DOSBox's own EMS (its default) is the VCPI server V86ON.COM needs.
  std::string conf =
      "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=" + run.cycles + "\n"
      "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n";
  conf += "[dos]\nxms=true\nems=true\numb=true\n";
  conf += "[autoexec]\n";
  conf += "mount c \"" + run.root + "/c\"\n";
  conf += "mount d \"" + run.root + "/d\"\n";
  conf += "mount e \"" + e_drive + "\"\n";
  if (WayInV86(run.way)) conf += "mount f \"" + DosPeersDir() + "\"\n";
  if (WayWithHost(run.way) || run.way == Way::kV86WithoutVcpi) conf += "mount g \"" + OwnPeersDir() + "\"\n";
  for (const auto& line : PeerLines(run.way, run.host_switches)) conf += line + "\n";
  for (const auto& [name, value] : run.env) conf += "SET " + name + "=" + value + "\n";
  conf += "c:\ncd \\\ncall E:\\RUN.BAT\n";
  for (const auto& line : PeerLinesAfter(run.way)) conf += line + "\n";
  conf += "exit\n";
  return conf;
}

// The host's account is not the test's file: every run on the host
// checks that the program made no call the host refused.
inline void TakeHostAccount(const DosRun& run, DosResult& result) {
  if (result.files.count("DPMIHOST.TXT")) {
    result.host = result.files["DPMIHOST.TXT"];
    result.files.erase("DPMIHOST.TXT");
    if (!run.refusals_expected && result.host.find(", 0 refused") == std::string::npos)
      ADD_FAILURE() << "the DPMI host refused calls of the program: " << result.host;
  } else if (WayWithHost(run.way)) {
    ADD_FAILURE() << "the DPMI host gave no account of the session\n" << result.log;
  }
}

inline DosResult RunInDosbox(const DosRun& run) {
  TempDir e;
  WriteHostFile(e / "FAXCRIER.EXE", ReadHostFile(run.exe));
  WriteHostFile(e / "SETCLOCK.COM", run.clock.SetterCom());
  std::string own;
  for (const auto& line : run.own_batch) own += line + "\r\n";
  WriteHostFile(e / "RUN.BAT", run.own_batch.empty() ? BatchFile(run) : own);
  for (const auto& [name, bytes] : run.tools) WriteHostFile(e / name, bytes);
  WriteHostFile(e / "dosbox.conf", DosboxConf(run, e.path()));
  for (const char* drive : {"c", "d"}) std::system(("mkdir -p '" + run.root + "/" + drive + "'").c_str());
  RunOptions options;
  options.program = "/usr/bin/faketime";
  options.args = {run.clock.Text(), FindOnPath("dosbox"), "-conf", e / "dosbox.conf", "-noconsole"};
  options.env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", e.path()}};
  options.timeout_seconds = 120;
  RunResult r = RunProgram(options);
  DosResult result;
  result.log = r.out + r.err;
  if (HostFileExists(e / "OUT.TXT")) result.out = ReadHostFile(e / "OUT.TXT");
  if (HostFileExists(e / "SCREEN.TXT")) result.batch_out = ReadHostFile(e / "SCREEN.TXT");
  for (const auto& entry : std::filesystem::directory_iterator(e.path()))
    if (entry.is_regular_file()) result.files[entry.path().filename().string()] = ReadHostFile(entry.path().string());
  if (HostFileExists(e / "LEVEL.TXT")) result.errorlevel = std::atoi(ReadHostFile(e / "LEVEL.TXT").c_str());
  TakeHostAccount(run, result);
  return result;
}

}  // namespace fc::testing
