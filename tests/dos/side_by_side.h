// One scene run by both programs on identical trees: the Linux program
// under FAXCRIER_DRIVES and FAXCRIER.EXE inside DOSBox or on FreeDOS, both clocks fixed
// at the same moment, and what each wrote compared byte for byte: every
// file of the drives, the console (the Linux program's in code page 437,
// LF read as CR LF; a run-time error line up to its address, which is each
// program's own) and the exit code. What the DOS program writes on its
// standard error is caught too, through a small program that puts handle
// 2 on a file of E: before it starts FAXCRIER.EXE.
#pragma once

#include <gtest/gtest.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos_engines.h"
#include "sample_system.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc::testing {

// STDERR.COM: creates E:\ERR.TXT, makes it handle 2, runs E:\FAXCRIER.EXE
// with its own command tail (its handle 1 is where the batch file sent
// the output) and ends with the errorlevel FAXCRIER.EXE ended with, or
// 254 when it could not start it.
//   mov sp,3FEh; mov ah,4Ah; mov bx,40h; int 21h      ; keep 1 KiB
//   mov ah,3Ch; xor cx,cx; mov dx,err; int 21h; jc fail
//   mov bx,ax; mov cx,2; mov ah,46h; int 21h          ; handle 2 := it
//   mov ah,3Eh; int 21h
//   mov [tail+2],cs; mov [fcb1+2],cs; mov [fcb2+2],cs
//   mov dx,exe; mov bx,block; mov ax,4B00h; int 21h   ; run it
//   cli; mov bx,cs; mov ss,bx; mov sp,3FEh; sti; mov ds,bx; mov es,bx
//   jc fail; mov ah,4Dh; int 21h; mov ah,4Ch; int 21h ; its errorlevel
//   fail: mov ax,4CFEh; int 21h
//   err db "E:\ERR.TXT",0; exe db "E:\FAXCRIER.EXE",0
//   block dw 0, 80h,?, 5Ch,?, 6Ch,?                    ; the PSP's tail, FCBs
inline std::string StandardErrorCatcherCom() {
  static const unsigned char kBytes[] = {
      0xbc, 0xfe, 0x03, 0xb4, 0x4a, 0xbb, 0x40, 0x00, 0xcd, 0x21, 0xb4, 0x3c, 0x31, 0xc9, 0xba, 0x55,
      0x01, 0xcd, 0x21, 0x72, 0x3b, 0x89, 0xc3, 0xb9, 0x02, 0x00, 0xb4, 0x46, 0xcd, 0x21, 0xb4, 0x3e,
      0xcd, 0x21, 0x8c, 0x0e, 0x74, 0x01, 0x8c, 0x0e, 0x78, 0x01, 0x8c, 0x0e, 0x7c, 0x01, 0xba, 0x60,
      0x01, 0xbb, 0x70, 0x01, 0xb8, 0x00, 0x4b, 0xcd, 0x21, 0xfa, 0x8c, 0xcb, 0x8e, 0xd3, 0xbc, 0xfe,
      0x03, 0xfb, 0x8e, 0xdb, 0x8e, 0xc3, 0x72, 0x08, 0xb4, 0x4d, 0xcd, 0x21, 0xb4, 0x4c, 0xcd, 0x21,
      0xb8, 0xfe, 0x4c, 0xcd, 0x21, 'E',  ':',  '\\', 'E',  'R',  'R',  '.',  'T',  'X',  'T',  0x00,
      'E',  ':',  '\\', 'F',  'A',  'X',  'C',  'R',  'I',  'E',  'R',  '.',  'E',  'X',  'E',  0x00,
      0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x5c, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00};
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

struct SideBySideScene {
  std::function<void(samples::DosTree&)> change;  // what differs from the sample system
  std::map<std::string, std::string> env = {{"FD", "C:\\FD"}, {"TZ", "CET-1"}};
  std::vector<std::string> args = {"D:\\ZFAX", "-H", "-L", "-N"};
  // Runs on each tree's root (holding c/ and d/) before its own run
  // (before_tree: before the tree is written, after_tree: after), for
  // what the tree as data cannot say: a mode, a directory, a full disk.
  std::function<void(const std::string& root)> before_tree;
  std::function<void(const std::string& root)> after_tree;
  // Entries (paths relative to the root) that neither comparison looks at.
  std::set<std::string> ignored;
  // The scene is about a file mode (unreadable, read-only): it needs the
  // programs to meet file modes as any user does, root too.
  bool needs_file_modes = false;
  // Where the DOS program runs, and what the test sets on its run beyond
  // the scene (an engine's own options).
  Engine engine = Engine::kDosbox;
  std::function<void(DosRun&)> dos_setup;
};

// The sample system's run with `change` made to the tree.
inline SideBySideScene SceneWith(std::function<void(samples::DosTree&)> change) {
  SideBySideScene scene;
  scene.change = std::move(change);
  return scene;
}

struct SideBySideResult {
  RunResult linux_run;
  DosResult dos_run;
  std::string dos_err;  // what FAXCRIER.EXE wrote to its standard error
  std::map<std::string, std::string> before, linux_files, dos_files;
};

// Every file and directory below root, by its path relative to root.
inline std::map<std::string, std::string> TreeContents(const std::string& root, const std::set<std::string>& ignored = {}) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(entry.path(), root).string();
    if (ignored.count(rel)) continue;
    contents[rel] = entry.is_directory() ? std::string("<dir>") : ReadHostFile(entry.path().string());
  }
  return contents;
}

// While it lives, a program that root starts gets none of root's powers:
// file modes hold for it as for the owner of the files, so an unreadable
// or read-only file is one for both programs whoever runs the test.
class ChildrenWithoutRootPowers {
 public:
  ChildrenWithoutRootPowers() {
    if (geteuid() != 0) return;
    old_ = prctl(PR_GET_SECUREBITS);
    if (old_ >= 0) prctl(PR_SET_SECUREBITS, old_ | SECBIT_NOROOT);
  }
  ~ChildrenWithoutRootPowers() {
    if (old_ >= 0) prctl(PR_SET_SECUREBITS, old_);
  }
  ChildrenWithoutRootPowers(const ChildrenWithoutRootPowers&) = delete;
  ChildrenWithoutRootPowers& operator=(const ChildrenWithoutRootPowers&) = delete;

 private:
  int old_ = -1;
};

// Empty when the programs that this test starts meet file modes as their
// owner does (not run by root, or by a root that can start them without
// its powers), else why not.
inline std::string FileModesUnheld() {
  if (geteuid() != 0) return {};
  int bits = prctl(PR_GET_SECUREBITS);
  if (bits < 0 || prctl(PR_SET_SECUREBITS, bits | SECBIT_NOROOT) != 0)
    return "root cannot start the programs without its powers here (no CAP_SETPCAP): file modes do not hold for them";
  prctl(PR_SET_SECUREBITS, bits);
  return {};
}

#define SKIP_UNLESS_FILE_MODES_HOLD(scene)                                                      \
  do {                                                                                         \
    if ((scene).needs_file_modes)                                                              \
      if (std::string why = ::fc::testing::FileModesUnheld(); !why.empty()) GTEST_SKIP() << why; \
  } while (0)

// The DOS program's diagnostics as one line each again: it breaks them
// where a word ends within 79 columns, each break and the two blanks
// behind it standing for one blank.
inline std::string UnwrappedDiagnostics(std::string text) {
  for (size_t at; (at = text.find("\r\n  ")) != std::string::npos;) text.replace(at, 4, " ");
  return text;
}

// "faxcrier: C:\FD\INBOUND.HIS (/tmp/x/c/FD/INBOUND.HIS) cannot ..." without
// the host paths, which only the Linux program has.
inline std::string WithoutHostPath(std::string text) {
  for (size_t open; (open = text.find(" (/")) != std::string::npos;) {
    size_t close = text.find(')', open);
    if (close == std::string::npos) break;
    text.erase(open, close - open + 1);
  }
  return text;
}

// Runs the scene in dir/host (the Linux program) and dir/dos (DOSBox).
inline SideBySideResult RunSideBySide(const SideBySideScene& scene, const std::string& dir) {
  samples::DosTree tree = samples::StandardSampleSystem();
  if (scene.change) scene.change(tree);
  const std::string host_root = dir + "/host", dos_root = dir + "/dos";
  SideBySideResult result;
  for (const std::string& root : {host_root, dos_root}) {
    for (const char* drive : {"/c", "/d"}) std::filesystem::create_directories(root + drive);
    if (scene.before_tree) scene.before_tree(root);
    tree.WriteToHost(root);
    if (scene.after_tree) scene.after_tree(root);
  }
  result.before = TreeContents(host_root, scene.ignored);
  ChildrenWithoutRootPowers powerless;

  Clock clock;
  RunOptions host;
  host.program = "/usr/bin/faketime";
  host.args = {"-f", clock.Text(), FAXCRIER_BINARY};
  host.args.insert(host.args.end(), scene.args.begin(), scene.args.end());
  host.env = scene.env;
  host.env["FAXCRIER_DRIVES"] = "C=" + host_root + "/c;D=" + host_root + "/d";
  host.env["FAXCRIER_CONSOLE"] = "cp437";
  host.cwd = host_root;
  result.linux_run = RunProgram(host);

  DosRun dos;
  dos.root = dos_root;
  dos.env = scene.env;
  dos.args = scene.args;
  dos.clock = clock;
  dos.engine = scene.engine;
  if (scene.dos_setup) scene.dos_setup(dos);
  dos.tools["STDERR.COM"] = StandardErrorCatcherCom();
  dos.batch_after = {"COPY E:\\ERR.TXT E:\\SCREEN.TXT > NUL"};
  // The batch file as always, with the catcher starting FAXCRIER.EXE.
  std::string batch = BatchFile(dos);
  const std::string exe = "E:\\FAXCRIER.EXE";
  batch.replace(batch.find(exe), exe.size(), "E:\\STDERR.COM");
  for (size_t start = 0, end; (end = batch.find("\r\n", start)) != std::string::npos; start = end + 2)
    dos.own_batch.push_back(batch.substr(start, end - start));
  result.dos_run = RunDos(dos);
  result.dos_err = result.dos_run.batch_out;
  result.linux_files = TreeContents(host_root, scene.ignored);
  result.dos_files = TreeContents(dos_root, scene.ignored);
  return result;
}

inline size_t FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// A few bytes around a position, printable ones as they are.
inline std::string Around(const std::string& bytes, size_t at) {
  std::string shown;
  for (size_t i = at >= 8 ? at - 8 : 0; i < bytes.size() && i < at + 8; ++i)
    shown += bytes[i] >= 0x20 && bytes[i] < 0x7F ? std::string(1, bytes[i]) : "\\x" + std::to_string(uint8_t(bytes[i]));
  return "\"" + shown + "\"";
}

// The same exit code, console bytes and files; `exit_code` is the Linux
// program's, as the scene expects it.
inline void ExpectSameEnd(const SideBySideResult& r, int exit_code) {
  EXPECT_EQ(r.linux_run.exit_code, exit_code) << r.linux_run.out << r.linux_run.err;
  EXPECT_EQ(r.dos_run.errorlevel, r.linux_run.exit_code) << r.dos_run.out << r.dos_run.log;
  EXPECT_FALSE(r.dos_run.out.empty()) << r.dos_run.log;
  EXPECT_EQ(WithoutErrorAddress(r.dos_run.out), WithoutErrorAddress(WithCrLf(r.linux_run.out)));
  for (const auto& [path, bytes] : r.linux_files) {
    auto it = r.dos_files.find(path);
    if (it == r.dos_files.end()) {
      ADD_FAILURE() << path << " only in the Linux program's tree";
      continue;
    }
    size_t at = FirstDifference(it->second, bytes);
    EXPECT_TRUE(it->second == bytes) << path << " differs first at byte " << at << ": DOS " << Around(it->second, at)
                                     << ", Linux " << Around(bytes, at);
  }
  for (const auto& [path, bytes] : r.dos_files)
    if (!r.linux_files.count(path)) ADD_FAILURE() << path << " only in the DOS program's tree";
}

// What the run wrote (the Linux program's, which the DOS program's equals
// when ExpectSameEnd holds), for the test's record.
inline std::string WrittenByRun(const SideBySideResult& r) {
  std::string written;
  for (const auto& [path, bytes] : r.linux_files) {
    auto it = r.before.find(path);
    if (it == r.before.end() || it->second != bytes) written += " " + path;
  }
  for (const auto& [path, bytes] : r.before)
    if (!r.linux_files.count(path)) written += " -" + path;
  return written.empty() ? " nothing" : written;
}

}  // namespace fc::testing
