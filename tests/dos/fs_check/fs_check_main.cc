// FSCHECK.EXE: the file-system contract cases run on DOS's own file system
// (the DOS program's DosFileSystem), each on emptied drives C: and D: with
// C:\ current, its outcome printed in GoogleTest's words. The errorlevel
// is the number of cases that failed. "FSCHECK NAME" runs the case NAME.
//
// Its world sets up through DOS itself (make directory, create, write)
// and says "cannot" for what DOS has no means of or DOSBox does not keep:
// links, FIFOs, devices in a folder, files of 4 GiB, hidden and read-only
// attributes, a disk of a chosen size. Without SHARE, DOS enforces no sharing
// modes, so the cases about them are skipped with that reason.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/calls.h"
#include "platform/dos/file_system.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/transfer.h"
#include "platform/file_system_contract_cases.h"
#include "platform/run_end.h"

namespace {

using fc::Text;
using fc::dosx::AsciizPath;
using fc::dosx::Registers;

void Print(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  const char* at = out.data();
  size_t left = out.size();
  while (left > 0) {
    const size_t step = left < fc::dosx::kTransferBytes ? left : fc::dosx::kTransferBytes;
    Registers r;
    fc::dosx::Far far = fc::dosx::ForDosToRead(at, step);
    r.eax = 0x4000;
    r.ebx = 1;
    r.ecx = static_cast<uint32_t>(step);
    r.ds = far.segment;
    r.edx = far.offset;
    fc::dosx::Dos(r);
    if (r.carry() || r.ax() == 0) return;
    at += r.ax();
    left -= r.ax();
  }
}

// One INT 21h call on a path in DS:DX: 0 or DOS's error.
fc::DosError PathCall(uint32_t eax, const Text& path, uint32_t ecx = 0) {
  AsciizPath name(path);
  Registers r;
  r.eax = eax;
  r.ecx = ecx;
  r.ds = name.at().segment;
  r.edx = name.at().offset;
  return fc::dosx::Call(r);
}

// "C:\A\B\C.TXT": C:\A and C:\A\B made (and C.TXT too when `whole`).
void MakeDirectories(const Text& path, bool whole) {
  for (size_t at = path.find('\\', 3); at != Text::npos; at = path.find('\\', at + 1)) PathCall(0x3900, path.substr(0, at));
  if (whole) PathCall(0x3900, path);
}

// What the running case is told by its world when it cannot go on.
std::string g_skip_reason;

class DosWorld : public fc::contract::World {
 public:
  fc::FileSystem& fs() override { return fs_; }
  void AddDir(const std::string& path) override { MakeDirectories(path, true); }
  void AddFile(const std::string& path, const std::string& bytes) override {
    MakeDirectories(path, false);
    AsciizPath name(path);
    Registers create;
    create.eax = 0x3C00;
    create.ecx = 0;
    create.ds = name.at().segment;
    create.edx = name.at().offset;
    if (fc::dosx::Call(create) != fc::dos::kOk) return;
    const uint16_t handle = create.ax();
    for (size_t at = 0; at < bytes.size(); at += fc::dosx::kTransferBytes) {
      const size_t step = bytes.size() - at < fc::dosx::kTransferBytes ? bytes.size() - at : fc::dosx::kTransferBytes;
      Registers write;
      fc::dosx::Far far = fc::dosx::ForDosToRead(bytes.data() + at, step);
      write.eax = 0x4000;
      write.ebx = handle;
      write.ecx = static_cast<uint32_t>(step);
      write.ds = far.segment;
      write.edx = far.offset;
      fc::dosx::Dos(write);
    }
    Registers close;
    close.eax = 0x3E00;
    close.ebx = handle;
    fc::dosx::Dos(close);
  }
  // DOSBox takes the read-only attribute and keeps its host file writable.
  bool MakeReadOnly(const std::string&) override { return false; }
  bool SetDosAttributes(const std::string&, uint8_t) override { return false; }  // DOSBox keeps no hidden bit
  int WithSizeLimit(int64_t, const std::function<int()>&) override {
    g_skip_reason = "no disk of a chosen size here; the DOS tests fill a real one (dos_full_disk_test)";
    return 0;
  }
  bool AddSpecial(const std::string&, fc::contract::Special) override { return false; }
  bool AddLinkOutside(const std::string&) override { return false; }
  bool AddDanglingLink(const std::string&) override { return false; }
  bool AddHugeFile(const std::string&, int64_t) override { return false; }
  std::map<std::string, std::string> Outside() override { return {}; }
  std::string Stored(const std::string& name) override {
    std::string upper = name;
    for (char& c : upper)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
  }

 private:
  fc::dosx::DosFileSystem fs_;
};

// Everything in a directory ("C:\"), read-only files and folders too.
void Empty(const Text& directory) {
  std::vector<fc::DirEntry> entries;
  {
    fc::dosx::DosFileSystem fs;
    auto search = fs.Search(directory + "*.*", fc::dos::kAttrAny);
    fc::DirEntry entry;
    while (search->Next(&entry) == fc::dos::kOk) entries.push_back(entry);
  }
  for (const auto& entry : entries) {
    Text path = directory + entry.name;
    if (entry.attributes & fc::dos::kAttrDirectory) {
      Empty(path + "\\");
      PathCall(0x3A00, path);
    } else {
      PathCall(0x4301, path, 0);
      PathCall(0x4100, path);
    }
  }
}

void StartOnEmptyDrives() {
  Empty("C:\\");
  Empty("D:\\");
  PathCall(0x3B00, "D:\\");
  PathCall(0x3B00, "C:\\");
  Registers drive;
  drive.eax = 0x0E00;
  drive.edx = 2;  // C:
  fc::dosx::Dos(drive);
}

bool ShareLoaded() {
  Registers r;
  r.eax = 0x1000;
  fc::dosx::Interrupt(0x2F, r);
  return r.al() == 0xFF;
}

// The cases whose promises DOS keeps only with SHARE loaded, and those
// whose names DOS cannot hold: why each is not run, or empty.
std::string NotOnThisDos(const std::string& name, bool share) {
  if (!share && (name == "SharingModesCollideAsInDos" || name == "DeleteRemovesAFileButNotOneThatIsOpen" ||
                 name == "DeleteOfAFileThatAnotherOpenHoldsIsASharingRefusal"))
    return "sharing modes hold only with SHARE loaded";
  if (name == "WildcardsMatchNameAndExtensionSeparately") return "its names (A.B.MSG, 19.MSGX) are no DOS names";
  return {};
}

struct Case {
  const char* name;
  testing::internal::TestMaker make;
};

std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

struct Outcome {
  std::vector<std::string> traces;
  std::string failures;
  bool failed = false;
  bool ended = false;  // a fatal check or a skip returned from the case
};
Outcome g_outcome;

// A case that ends the program (a CPU fault, an exhausted heap) says where,
// for addr2line -e FSCHECK.elf.
int TellEnd(void*, const fc::RunEnd& end) {
  char hex[9] = {};
  uint32_t at = reinterpret_cast<uint32_t>(end.address);
  for (int i = 7; i >= 0; --i, at >>= 4) hex[i] = "0123456789ABCDEF"[at & 15];
  Print("\nRuntime error " + std::to_string(end.code) + " at " + hex + "\n");
  return end.code;
}

}  // namespace

namespace testing::internal {

void Report(Outcome outcome, const char* file, int line, const char* what, const std::string& message) {
  if (outcome == Outcome::kSkip) {
    g_skip_reason = message.empty() ? "skipped" : message;
    return;
  }
  g_outcome.failed = true;
  g_outcome.failures += std::string(file) + ":" + std::to_string(line) + ": Failure\n  " + what + "\n";
  if (!message.empty()) g_outcome.failures += "  " + message + "\n";
  for (const auto& trace : g_outcome.traces) g_outcome.failures += "  with " + trace + "\n";
}

TraceScope::TraceScope(const std::string& text) { g_outcome.traces.push_back(text); }
TraceScope::~TraceScope() { g_outcome.traces.pop_back(); }

Registration::Registration(const char* name, TestMaker make) { Cases().push_back(Case{name, make}); }

}  // namespace testing::internal

// The BIOS tick count (18.2 a second, 0040:006C) as the steady clock that
// the cases time their refusals with.
std::chrono::steady_clock::time_point std::chrono::steady_clock::now() noexcept {
  uint32_t ticks = fc::dosx::PeekWord(0x46C) | static_cast<uint32_t>(fc::dosx::PeekWord(0x46E)) << 16;
  return time_point(duration(static_cast<rep>(ticks) * 54925 * 1000));
}

// The cases print only "%s" lines.
extern "C" int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += va_arg(args, const char*);
      ++p;
    } else {
      out += *p;
    }
  }
  va_end(args);
  Print(out);
  return static_cast<int>(out.size());
}

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const fc::contract::WorldFactory factory = [] { return std::unique_ptr<fc::contract::World>(new DosWorld); };
  testing::TestWithParam<fc::contract::WorldFactory>::param = &factory;
  fc::SetRunFinisher(TellEnd, nullptr);
  const bool share = ShareLoaded();
  int passed = 0, failed = 0, skipped = 0;
  for (const Case& c : Cases()) {
    if (!only.empty() && only != c.name) continue;
    Print(std::string("[ RUN      ] ") + c.name + "\n");
    if (std::string why = NotOnThisDos(c.name, share); !why.empty()) {
      Print(std::string("[  SKIPPED ] ") + c.name + ": " + why + "\n");
      ++skipped;
      continue;
    }
    StartOnEmptyDrives();
    g_outcome = Outcome{};
    g_skip_reason.clear();
    {
      std::unique_ptr<testing::Test> test = c.make();
      test->SetUp();
      test->TestBody();
      test->TearDown();
    }
    Print(g_outcome.failures);
    if (g_outcome.failed) {
      Print(std::string("[  FAILED  ] ") + c.name + "\n");
      ++failed;
    } else if (!g_skip_reason.empty()) {
      Print(std::string("[  SKIPPED ] ") + c.name + ": " + g_skip_reason + "\n");
      ++skipped;
    } else {
      Print(std::string("[       OK ] ") + c.name + "\n");
      ++passed;
    }
  }
  StartOnEmptyDrives();
  Print(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " + std::to_string(skipped) +
        " skipped\n");
  return failed > 255 ? 255 : failed;
}
