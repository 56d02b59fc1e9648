// Hostile hosts: whole runs of the real program on the sample system made
// hostile in one way each (files it may not write, entries that are no
// files, links out of the drives, closed standard handles, a current
// directory outside the drives, a malformed drive map, a umask without
// owner write, a history of 4 GiB). Each run must end within its bound,
// change no byte outside the drives, leave the mailer's files with whole
// records only (the old ones, or the old ones and the fax's entry), and
// after the host is repaired the next run must succeed.
//
// The cases that need root (another user, devices, immutable files, a
// read-only mount) run where the test runs as root, as CI does; elsewhere
// they are skipped with a line that says why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "fax_files.h"
#include "mailer_files.h"
#include "sample_system.h"
#include "stress/host_tree.h"
#include "stress/message_check.h"
#include "testing/file_flags.h"
#include "testing/in_child.h"
#include "testing/lock_holder.h"
#include "testing/run_binary.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

constexpr size_t kHistoryEntrySize = 102;
constexpr size_t kLastCallerSize = 224;
constexpr int64_t kLargeFile = int64_t{64} << 20;  // larger ones are read by their data extents
const std::string kFaxName = "Remote Fax [Fax00012.Fax]";
constexpr uid_t kNobody = 65534;

// Two old history entries the run must keep.
std::string OldHistory() {
  std::string h(2 * kHistoryEntrySize, '\0');
  for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<char>((i * 7 + 3) & 0x7F);
  return h;
}

samples::DosTree HostileSampleSystem() {
  samples::DosTree tree = samples::StandardSampleSystem();
  tree.Put("C:\\FD\\INBOUND.HIS", OldHistory());
  tree.Put("C:\\FD\\LASTCALL.FD", samples::BuildLastCallerFile(2));
  tree.Dir("C:\\MAIL");
  tree.Dir("D:\\MAIL");
  return tree;
}

// What a host entry is, to tell whether anything changed.
struct EntryState {
  int type = 0;  // S_IFMT bits
  mode_t mode = 0;
  uid_t owner = 0;
  int64_t size = 0;
  int64_t blocks = 0;
  std::string content;  // bytes of a file (below kLargeFile), target of a link
  bool operator==(const EntryState&) const = default;
};

// The data of a large sparse file: each extent's offset and bytes.
std::string DataExtents(const std::string& path) {
  std::string data;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return "<unreadable>";
  for (off_t at = lseek(fd, 0, SEEK_DATA); at >= 0; at = lseek(fd, at, SEEK_DATA)) {
    off_t end = lseek(fd, at, SEEK_HOLE);
    if (end <= at || end - at > kLargeFile) break;
    std::string bytes(static_cast<size_t>(end - at), '\0');
    if (pread(fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size())) break;
    data += std::to_string(at) + ":" + bytes;
    at = end;
  }
  close(fd);
  return data;
}

EntryState StateOf(const std::string& path) {
  EntryState s;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return s;
  s.type = static_cast<int>(st.st_mode & S_IFMT);
  s.mode = st.st_mode & 07777;
  s.owner = st.st_uid;
  s.size = st.st_size;
  s.blocks = st.st_blocks;
  if (S_ISREG(st.st_mode)) s.content = st.st_size < kLargeFile ? testing::ReadHostFile(path) : DataExtents(path);
  if (S_ISLNK(st.st_mode)) s.content = fs::read_symlink(path).string();
  return s;
}

using Snapshot = std::map<std::string, EntryState>;

// The names whose entries differ between two snapshots, or empty.
std::string Changed(const Snapshot& before, const Snapshot& after) {
  std::string names;
  for (const auto& [name, state] : before) {
    auto it = after.find(name);
    if (it == after.end()) names += " " + name + " (gone)";
    else if (!(it->second == state)) names += " " + name;
  }
  for (const auto& [name, state] : after)
    if (!before.count(name)) names += " " + name + " (new)";
  return names;
}

// What the program runs with (FAXCRIER_DRIVES and FD are added to the
// environment unless given; an empty cwd is the directory above the
// drives), and where its message lands.
struct RunSpec : testing::RunOptions {
  RunSpec() { args = {"D:\\ZFAX", "-H", "-L", "-N"}; }
  std::string netmail = "c/FD/NETMAIL";
};

// The sample system in a temporary directory, drives C: and D: in c/ and
// d/, and beside them outside/: the host's own files, which no run may
// change, and the targets of the links planted in the drives.
class HostileHost {
 public:
  HostileHost() : tree_(HostileSampleSystem()) {
    drives_ = tree_.WriteToHost(dir_.path());
    testing::WriteHostFile(Outside("passwd"), "root:x:0:0:root:/root:/bin/bash\n");
    testing::WriteHostFile(Outside("history"), std::string(kHistoryEntrySize, 'o'));
    testing::WriteHostFile(Outside("lastcall"), std::string(kLastCallerSize, 'o'));
    fs::create_directories(Outside("cwd/MAIL"));
    fs::create_directories(Outside("cwd/FD/NETMAIL"));
    // An unprivileged run must reach the tree, write the report and the message.
    chmod(dir_.path().c_str(), 0755);
    for (const char* writable : {"d/ZFAX/TEMP", "c/FD/NETMAIL", "c/MAIL", "d/MAIL"}) chmod(Host(writable).c_str(), 0777);
  }
  ~HostileHost() {
    holders_.clear();
    testing::ClearImmutableBelow(dir_.path());
  }

  std::string Host(const std::string& rel) const { return dir_ / rel; }
  std::string Outside(const std::string& rel) const { return dir_ / ("outside/" + rel); }
  const std::string& root() const { return dir_.path(); }
  const std::string& drives() const { return drives_; }

  // Takes the entry away, whatever it is.
  void Remove(const std::string& rel) {
    testing::SetImmutable(Host(rel), false);
    std::error_code ec;
    fs::remove_all(Host(rel), ec);
  }
  // Puts something else where a file of the tree is: a directory, a FIFO,
  // a device (as /dev/zero), a link. Empty, or why this machine cannot.
  std::string Replace(const std::string& rel, const std::string& kind, const std::string& target = "") {
    Remove(rel);
    const std::string path = Host(rel);
    if (kind == "directory") return mkdir(path.c_str(), 0755) == 0 ? "" : "mkdir failed";
    if (kind == "FIFO") return mkfifo(path.c_str(), 0666) == 0 ? "" : "mkfifo failed";
    if (kind == "device")
      return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0 ? "" : "making a device needs root";
    if (kind == "link") return symlink(target.c_str(), path.c_str()) == 0 ? "" : "symlink failed";
    return "unknown kind " + kind;
  }
  std::string MakeImmutable(const std::string& rel) {
    return testing::SetImmutable(Host(rel), true) ? "" : "chattr +i needs root and ext4, xfs or btrfs";
  }
  void Hold(const std::string& rel, std::vector<int> markers) {
    holders_.push_back(std::make_unique<testing::LockHolder>(Host(rel), testing::HoldOptions{markers}));
  }

  // A copy of the program beside the drives that every user may run.
  std::string ProgramCopy() const {
    const std::string copy = dir_ / "bin/faxcrier";
    std::error_code ec;
    fs::create_directories(dir_ / "bin", ec);
    if (!fs::exists(copy) && !fs::copy_file(FAXCRIER_BINARY, copy, ec)) return "";
    chmod((dir_ / "bin").c_str(), 0755);
    chmod(copy.c_str(), 0755);
    return copy;
  }

  // Every file of the sample tree back as it was written; no link, no
  // immutable file left in the drives.
  void Repair() {
    holders_.clear();
    testing::ClearImmutableBelow(root());
    std::error_code ec;
    std::vector<fs::path> links;
    for (const char* drive : {"c", "d"})
      for (auto it = fs::recursive_directory_iterator(Host(drive), ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec))
        if (it->is_symlink(ec)) links.push_back(it->path());
    for (const auto& link : links) fs::remove(link, ec);
    for (const auto& [dos, file] : tree_.files) {
      std::string rel = RelOf(dos);
      struct stat st;
      bool regular = lstat(Host(rel).c_str(), &st) == 0 && S_ISREG(st.st_mode);
      if (regular && st.st_size < kLargeFile && testing::ReadHostFile(Host(rel)) == file.bytes &&
          (st.st_mode & 0200))
        continue;
      Remove(rel);
      testing::WriteHostFile(Host(rel), file.bytes);
      chmod(Host(rel).c_str(), 0644);
    }
  }

  // Every entry of the host directory that is not on a drive (with
  // `drives_too`, every entry).
  Snapshot Take(bool drives_too) const {
    Snapshot snap;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      std::string rel = fs::relative(it->path(), root()).string();
      if (!drives_too && (rel.rfind("c", 0) == 0 || rel.rfind("d", 0) == 0) && (rel.size() == 1 || rel[1] == '/')) {
        if (rel.size() == 1) it.disable_recursion_pending();
        continue;
      }
      snap[rel] = StateOf(it->path().string());
    }
    return snap;
  }

  std::set<std::string> Messages(const std::string& rel) const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Host(rel), ec)) {
      std::string n = e.path().filename().string();
      if (n.size() > 4 && (n.substr(n.size() - 4) == ".MSG" || n.substr(n.size() - 4) == ".msg")) names.insert(n);
    }
    return names;
  }

  testing::RunResult Run(const RunSpec& spec, double* seconds, int timeout) const {
    testing::RunOptions options = spec;
    options.env.emplace("FAXCRIER_DRIVES", drives_);
    options.env.emplace("FD", "C:\\FD");
    if (options.cwd.empty()) options.cwd = root();
    options.timeout_seconds = timeout;
    auto start = std::chrono::steady_clock::now();
    testing::RunResult r = testing::RunProgram(options);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
  }

 private:
  static std::string RelOf(const std::string& dos) {
    std::string rel(1, static_cast<char>(std::tolower(static_cast<unsigned char>(dos[0]))));
    for (size_t i = 2; i < dos.size(); ++i) rel += dos[i] == '\\' ? '/' : dos[i];
    return rel;
  }

  testing::TempDir dir_;
  samples::DosTree tree_;
  std::string drives_;
  std::vector<std::unique_ptr<testing::LockHolder>> holders_;
};

// Empty when `after` holds the entries of `before` and at most the fax's
// entry behind them, else what is wrong.
std::string HistoryProblem(const EntryState& before, const EntryState& after) {
  if (before.type != S_IFREG || after == before) return "";
  if (before.size >= kLargeFile) return "a file of 4 GiB was changed";
  if (after.content.size() != before.content.size() + kHistoryEntrySize) return "not one whole entry more";
  if (after.content.compare(0, before.content.size(), before.content) != 0) return "old entries changed";
  if (samples::ParseHistoryEntry(after.content.substr(before.content.size())).name != kFaxName)
    return "the new entry is not the fax's";
  return "";
}

// Empty when the last-caller file is as it was or has the fax as its first
// record and the rest unchanged.
std::string LastCallerProblem(const EntryState& before, const EntryState& after) {
  if (before.type != S_IFREG || after == before) return "";
  if (after.content.size() != before.content.size()) return "its size changed";
  if (after.content.compare(0, 1 + kFaxName.size(), "\x19" + kFaxName) != 0) return "the first record is not the fax";
  if (after.content.compare(kLastCallerSize, std::string::npos, before.content, kLastCallerSize) != 0)
    return "records behind the first changed";
  return "";
}

// What a run must have done; texts may name the host directory as "@".
struct Outcome {
  int exit_code = 0;
  bool netmail = true;        // one new whole fax message
  bool history_entry = true;  // the fax's entry added to INBOUND.HIS
  std::vector<std::string> out_has;
  std::vector<std::string> err_has;
  bool out_empty = false;
  // When set: whether LASTCALL.FD got the fax's record.
  std::optional<bool> last_caller_record = std::nullopt;
};

struct HostileCase {
  std::string what;
  // Makes the host hostile; empty, or why this machine cannot.
  std::function<std::string(HostileHost&, RunSpec&)> arrange;
  Outcome expected;
  double bound_seconds = 8;
  // The next run keeps the hostile settings (a umask, another user): the
  // repair is in the files alone.
  bool same_spec_next = false;
  std::function<void(HostileHost&)> repair = nullptr;  // before the files are repaired
  double at_least_seconds = 0;  // a wait that must take its whole budget
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
  return text;
}

// One case: the hostile run, then the repaired one.
void RunCase(const HostileCase& c) {
  SCOPED_TRACE(c.what);
  HostileHost host;
  RunSpec spec;
  if (std::string why = c.arrange(host, spec); !why.empty()) GTEST_SKIP() << c.what << ": " << why;
  const Snapshot outside = host.Take(c.expected.exit_code == 250);
  const EntryState history = StateOf(host.Host("c/FD/INBOUND.HIS"));
  const EntryState last_caller = StateOf(host.Host("c/FD/LASTCALL.FD"));
  const std::set<std::string> messages = host.Messages(spec.netmail);

  double seconds = 0;
  testing::RunResult r = host.Run(spec, &seconds, static_cast<int>(c.bound_seconds) + 10);
  std::printf("  %-66s exit %3d in %6.3f s\n", c.what.c_str(), r.exit_code, seconds);
  EXPECT_LT(seconds, c.bound_seconds) << "the run did not end within its bound";
  EXPECT_GE(seconds, c.at_least_seconds) << "the wait ended before its budget";
  EXPECT_EQ(Changed(outside, host.Take(c.expected.exit_code == 250)), "") << "changed outside the drives";
  EXPECT_EQ(HistoryProblem(history, StateOf(host.Host("c/FD/INBOUND.HIS"))), "");
  EXPECT_EQ(LastCallerProblem(last_caller, StateOf(host.Host("c/FD/LASTCALL.FD"))), "");
  std::set<std::string> now = host.Messages(spec.netmail);
  for (const auto& name : now) {
    const std::string path = host.Host(spec.netmail + "/" + name);
    std::string bytes = testing::ReadHostFile(path);
    if (!messages.count(name)) {
      EXPECT_EQ(stress::FaxMessageProblem(bytes), "") << name;
    } else if (StateOf(path).type == S_IFREG) {
      EXPECT_EQ(stress::MessageProblem(bytes), "") << name;  // the old messages stay whole
    }
  }

  {  // what the run itself did
    const Outcome& want = c.expected;
    EXPECT_EQ(r.exit_code, want.exit_code) << r.out << r.err;
    EXPECT_EQ(now.size(), messages.size() + (want.netmail ? 1 : 0)) << "new messages";
    EXPECT_EQ(StateOf(host.Host("c/FD/INBOUND.HIS")).size, history.size + (want.history_entry ? 102 : 0));
    for (const auto& part : want.out_has) EXPECT_NE(r.out.find(WithRoot(part, host.root())), std::string::npos) << r.out;
    for (const auto& part : want.err_has) EXPECT_NE(r.err.find(WithRoot(part, host.root())), std::string::npos) << r.err;
    if (want.out_empty) {
      EXPECT_EQ(r.out, "");
    }
    if (want.last_caller_record) {
      EXPECT_EQ(!(StateOf(host.Host("c/FD/LASTCALL.FD")) == last_caller), *want.last_caller_record);
    }
  }

  // Repaired, the next run does its whole work. A fax whose netmail is
  // out was announced, and the next run would find it and write nothing
  // (163): it gets a fax of its own.
  if (c.repair) c.repair(host);
  host.Repair();
  if (now.size() > messages.size()) stress::NextFaxInLog(host.Host("d/ZFAX/ZFAXIN.LOG"));
  RunSpec next = c.same_spec_next ? spec : RunSpec{};
  next.netmail = spec.netmail;
  if (!c.same_spec_next && spec.netmail != RunSpec{}.netmail) next.args = spec.args;
  const EntryState history_next = StateOf(host.Host("c/FD/INBOUND.HIS"));
  const std::set<std::string> before_next = host.Messages(next.netmail);
  testing::RunResult again = host.Run(next, &seconds, 30);
  EXPECT_EQ(again.exit_code, 0) << "after the repair: " << again.out << again.err;
  EXPECT_EQ(host.Messages(next.netmail).size(), before_next.size() + 1) << "after the repair";
  EXPECT_EQ(HistoryProblem(history_next, StateOf(host.Host("c/FD/INBOUND.HIS"))), "");
  EXPECT_EQ(StateOf(host.Host("c/FD/INBOUND.HIS")).size, history_next.size + 102) << "after the repair";
}

// --- Ways to make a host hostile ---

using Arrange = std::function<std::string(HostileHost&, RunSpec&)>;

Arrange Replaced(const std::string& rel, const std::string& kind) {
  return [rel, kind](HostileHost& h, RunSpec&) { return h.Replace(rel, kind); };
}

Arrange ReadOnly(const std::string& rel) {
  return [rel](HostileHost& h, RunSpec&) {
    chmod(h.Host(rel).c_str(), 0444);
    return std::string();
  };
}

Arrange Immutable(const std::string& rel) {
  return [rel](HostileHost& h, RunSpec&) { return h.MakeImmutable(rel); };
}

Arrange LinkedOutside(const std::string& rel, const std::string& target) {
  return [rel, target](HostileHost& h, RunSpec&) { return h.Replace(rel, "link", h.Outside(target)); };
}

// The program runs as nobody; the files of `rels` belong to root, mode 0600
// when `unreadable`.
Arrange AsNobody(std::vector<std::string> rels, bool unreadable) {
  return [rels, unreadable](HostileHost& h, RunSpec& spec) {
    if (std::string why = testing::InChild([] { return testing::BecomeNobody(); }); !why.empty()) return why;
    for (const auto& rel : rels) chmod(h.Host(rel).c_str(), unreadable ? 0600 : 0644);
    spec.before_exec = [] { return testing::BecomeNobody().empty(); };
    // The build may lie where nobody can enter (a clone in root's home).
    spec.program = h.ProgramCopy();
    return spec.program.empty() ? std::string("cannot copy the program for nobody") : std::string();
  };
}

// A NUL byte inside a path field: in ZFAX.CFG's fax directory, or in
// SETUP.FD's history directory.
Arrange NulInFaxDirectory() {
  return [](HostileHost& h, RunSpec&) {
    testing::WriteHostFile(h.Host("d/ZFAX/ZFAX.CFG"),
                           samples::BuildFaxConfig(0x0310, std::string("D:\\ZFAX\0\\JUNK", 13)));
    return std::string();
  };
}

Arrange NulInHistoryDirectory() {
  return [](HostileHost& h, RunSpec&) {
    samples::SetupFields setup;
    setup.history_path = std::string("C:\\FD\\\0JUNK\\", 12);
    setup.netmail_path = "C:\\FD\\NETMAIL\\";
    setup.main_address = FidoAddress{2, 2448, 100, 0};
    setup.sysop_name = "Joe Sysop";
    testing::WriteHostFile(h.Host("c/FD/SETUP.FD"), samples::BuildSetupFile(setup));
    return std::string();
  };
}

// A NUL right behind a backslash: the path ends there, at the drive's root.
Arrange NulAfterBackslashInFaxDirectory() {
  return [](HostileHost& h, RunSpec&) {
    testing::WriteHostFile(h.Host("d/ZFAX/ZFAX.CFG"), samples::BuildFaxConfig(0x0310, std::string("D:\\\0X", 5)));
    return std::string();
  };
}

Arrange NulAfterBackslashInNetmailFolder() {
  return [](HostileHost& h, RunSpec&) {
    samples::SetupFields setup;
    setup.history_path = "C:\\FD\\";
    setup.netmail_path = std::string("C:\\\0X", 5);
    setup.main_address = FidoAddress{2, 2448, 100, 0};
    setup.sysop_name = "Joe Sysop";
    testing::WriteHostFile(h.Host("c/FD/SETUP.FD"), samples::BuildSetupFile(setup));
    return std::string();
  };
}

Outcome RuntimeError5() { return Outcome{5, false, false, {"Runtime error 005 at "}, {}, false}; }

// The history or last-caller step gave up at once: the netmail is written,
// the run ends with 1, and standard error names the file and why.
Outcome GaveUp(const std::string& dos, const std::string& host, const std::string& reason) {
  const bool history_refused = dos.find("INBOUND") != std::string::npos;
  return Outcome{1, true, !history_refused, {}, {dos, "@/" + host, reason}, false};
}

std::vector<HostileCase> RefusedAtOnceCases() {
  std::vector<HostileCase> cases;
  for (const char* kind : {"directory", "FIFO", "device"}) {
    for (const char* rel : {"d/ZFAX/ZFAX.CFG", "d/ZFAX/ZFAXIN.LOG", "c/FD/SETUP.FD"})
      cases.push_back({std::string(rel) + " is a " + kind, Replaced(rel, kind), RuntimeError5()});
    cases.push_back({std::string("the fax file is a ") + kind, Replaced("d/ZFAX/INFAX/FAX00012.FAX", kind),
                     Outcome{2, false, false, {"The FaxFile was not Found"}, {}, false}});
  }
  cases.push_back({"d/ZFAX/ZFAX.CFG is a link to /dev/zero",
                   [](HostileHost& h, RunSpec&) { return h.Replace("d/ZFAX/ZFAX.CFG", "link", "/dev/zero"); },
                   RuntimeError5()});
  cases.push_back({"d/ZFAX/ZFAX.CFG belongs to root, the run to nobody", AsNobody({"d/ZFAX/ZFAX.CFG"}, true),
                   RuntimeError5()});
  cases.push_back({"a NUL in ZFAX.CFG's fax directory (D:\\ZFAX<NUL>\\JUNK)", NulInFaxDirectory(), RuntimeError5()});
  cases.push_back({"a NUL right behind the backslash of ZFAX.CFG's fax directory (D:\\<NUL>X)",
                   NulAfterBackslashInFaxDirectory(), Outcome{1, false, false, {"ZFAXIN.LOG not found"}, {}, false}});
  cases.push_back({"a NUL right behind the backslash of SETUP.FD's netmail folder (C:\\<NUL>X)",
                   NulAfterBackslashInNetmailFolder(), Outcome{103, false, false, {"Runtime error 103 at "}, {}, false}});
  cases.push_back({"TEMP\\ZF.TMP is a link to a file outside the drives", LinkedOutside("d/ZFAX/TEMP/ZF.TMP", "passwd"),
                   RuntimeError5()});
  cases.push_back({"TEMP\\ZF.TMP is a dangling link to outside the drives",
                   LinkedOutside("d/ZFAX/TEMP/ZF.TMP", "created-by-the-run"), RuntimeError5()});
  cases.push_back({"NETMAIL\\18.TMP links outside, 18.MSG is a dangling link out",
                   [](HostileHost& h, RunSpec&) {
                     std::string why = h.Replace("c/FD/NETMAIL/18.TMP", "link", h.Outside("passwd"));
                     return why.empty() ? h.Replace("c/FD/NETMAIL/18.MSG", "link", h.Outside("18.MSG")) : why;
                   },
                   Outcome{}});
  cases.push_back({"standard input, output and error closed",
                   [](HostileHost&, RunSpec& spec) {
                     spec.before_exec = [] { return close(0) == 0 && close(1) == 0 && close(2) == 0; };
                     return std::string();
                   },
                   Outcome{}});
  cases.push_back({"the current directory is outside every drive, FD=\\FD",
                   [](HostileHost& h, RunSpec& spec) {
                     spec.cwd = h.Outside("cwd");
                     spec.env["FD"] = "\\FD";
                     return std::string();
                   },
                   Outcome{}});
  cases.push_back({"the current directory is outside every drive, -NMAIL",
                   [](HostileHost& h, RunSpec& spec) {
                     spec.cwd = h.Outside("cwd");
                     spec.args = {"D:\\ZFAX", "-H", "-L", "-NMAIL"};
                     spec.netmail = "c/MAIL";
                     return std::string();
                   },
                   Outcome{}});
  cases.push_back({"umask 0222", [](HostileHost&, RunSpec& spec) {
                     spec.before_exec = [] {
                       umask(0222);
                       return true;
                     };
                     return std::string();
                   },
                   Outcome{}, 8, true});
  struct MapForm {
    const char* what;
    std::string map;  // "@" is the host directory
  };
  const MapForm forms[] = {
      {"an entry without '='", "C=@/c;D=@/d;X"},
      {"a letter outside A-Z", "C=@/c;D=@/d;1=@/c"},
      {"a relative directory", "C=@/c;D=d"},
      {"a missing directory", "C=@/c;D=@/none"},
      {"a letter twice", "C=@/c;D=@/d;c=@/d"},
      {"an empty value", ""},
      {"no entry at all", " ; "},
  };
  for (const auto& form : forms) {
    std::string map = form.map;
    cases.push_back({std::string("FAXCRIER_DRIVES with ") + form.what,
                     [map](HostileHost& h, RunSpec& spec) {
                       spec.env["FAXCRIER_DRIVES"] = WithRoot(map, h.root());
                       return std::string();
                     },
                     Outcome{250, false, false, {}, {"faxcrier: FAXCRIER_DRIVES"}, true}});
  }
  return cases;
}

std::vector<HostileCase> HistoryRefusalCases() {
  const std::string his = "C:\\FD\\INBOUND.HIS", lc = "C:\\FD\\LASTCALL.FD";
  const std::string his_rel = "c/FD/INBOUND.HIS", lc_rel = "c/FD/LASTCALL.FD";
  std::vector<HostileCase> cases = {
      {"INBOUND.HIS read-only", ReadOnly(his_rel), GaveUp(his, his_rel, "read-only")},
      {"INBOUND.HIS immutable", Immutable(his_rel), GaveUp(his, his_rel, "not permitted")},
      {"LASTCALL.FD read-only", ReadOnly(lc_rel), GaveUp(lc, lc_rel, "read-only")},
      {"LASTCALL.FD immutable", Immutable(lc_rel), GaveUp(lc, lc_rel, "not permitted")},
      {"INBOUND.HIS, LASTCALL.FD belong to root, the run to nobody", AsNobody({his_rel, lc_rel}, false),
       GaveUp(his, his_rel, "permission denied"), 8, true,
       [his_rel, lc_rel](HostileHost& h) {
         for (const auto& rel : {his_rel, lc_rel}) chown(h.Host(rel).c_str(), kNobody, kNobody);
       }},
      {"drive C: on a read-only mount, the netmail on D:",
       [](HostileHost& h, RunSpec& spec) {
         std::string c = h.Host("c");
         if (std::string why = testing::InChild([c] { return testing::MountReadOnly(c); }); !why.empty()) return why;
         spec.before_exec = [c] { return testing::MountReadOnly(c).empty(); };
         spec.args = {"D:\\ZFAX", "-H", "-L", "-ND:\\MAIL"};
         spec.netmail = "d/MAIL";
         return std::string();
       },
       GaveUp(his, his_rel, "read-only file system")},
      {"INBOUND.HIS is a link to a file outside the drives", LinkedOutside(his_rel, "history"),
       GaveUp(his, his_rel, "a symbolic link")},
      {"LASTCALL.FD is a link to a file outside the drives", LinkedOutside(lc_rel, "lastcall"),
       GaveUp(lc, lc_rel, "a symbolic link")},
      {"a NUL in SETUP.FD's history directory (C:\\FD\\<NUL>JUNK\\)", NulInHistoryDirectory(),
       Outcome{1, true, false, {}, {"a directory, not a regular file"}, false}},
      {"INBOUND.HIS is a sparse file of 4 GiB and 100 bytes",
       [his_rel](HostileHost& h, RunSpec&) {
         return truncate(h.Host(his_rel).c_str(), (off_t{4} << 30) + 100) == 0 ? "" : "no sparse file here";
       },
       GaveUp(his, his_rel, "4 GiB or larger")},
  };
  const std::map<std::string, std::string> reasons = {{"directory", "a directory, not a regular file"},
                                                      {"FIFO", "a FIFO, not a regular file"},
                                                      {"device", "a character device, not a regular file"}};
  for (const auto& [kind, reason] : reasons) {
    cases.push_back({std::string("INBOUND.HIS is a ") + kind, Replaced(his_rel, kind), GaveUp(his, his_rel, reason)});
    cases.push_back({std::string("LASTCALL.FD is a ") + kind, Replaced(lc_rel, kind), GaveUp(lc, lc_rel, reason)});
  }
  return cases;
}

// Without a terminal nobody can press Esc: a held history or last-caller
// file is given up after 31 refusals 500 ms apart (15.5 s) and the fax is
// still announced, exit 0; a held setup file ends the run as a missing
// one. Standard error names the held file.
std::vector<HostileCase> BoundedWaitCases() {
  auto held = [](const std::string& rel, std::vector<int> markers) -> Arrange {
    return [rel, markers](HostileHost& h, RunSpec&) {
      h.Hold(rel, markers);
      return std::string();
    };
  };
  auto named = [](const std::string& rel) { return "@/" + rel + ") is held by another program"; };
  std::vector<HostileCase> cases = {
      {"INBOUND.HIS held by the mailer, no terminal", held("c/FD/INBOUND.HIS", {0, 1, 3}),
       Outcome{1, true, false, {}, {named("c/FD/INBOUND.HIS")}, false, true}, 17},
      {"LASTCALL.FD held by the mailer, no terminal", held("c/FD/LASTCALL.FD", {0, 1, 3}),
       Outcome{0, true, true, {}, {named("c/FD/LASTCALL.FD")}, false, false}, 17},
      {"SETUP.FD held deny-read, no terminal", held("c/FD/SETUP.FD", {0, 2}),
       Outcome{1, false, false, {"■ SETUP.FD not found\n■ Use FDSETUP.EXE to Create it\n"},
               {named("c/FD/SETUP.FD")}, false, false},
       17},
  };
  for (auto& c : cases) c.at_least_seconds = 15.0;
  return cases;
}

// Test names from the cases' words: "INBOUND.HIS held by the mailer" is
// InboundHisHeldByTheMailer.
std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) {
  std::string name;
  bool upper = true;
  for (char ch : info.param.what) {
    const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!alnum) {
      upper = true;
      continue;
    }
    name += upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    upper = false;
  }
  return name + "_" + std::to_string(info.index);
}

// Each scene is one test, run once with every check: the refusal, what
// the host keeps, the console and standard error, and the repaired run.
class RefusalsThatWaitingCannotCure : public ::testing::TestWithParam<HostileCase> {};
TEST_P(RefusalsThatWaitingCannotCure, EndTheRunAtOnceAndTheHostStaysIntact) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(HostilePlatform, RefusalsThatWaitingCannotCure, ::testing::ValuesIn(RefusedAtOnceCases()),
                         CaseName);

// What the platform promises for the history files before the program
// gives up on them (no wait, nothing outside the drives written, whole
// records only, a repaired host runs), and what the giving up costs: only
// the entry; the netmail is written and the batch hears of it through
// exit code 1.
class UnusableHistoryFiles : public ::testing::TestWithParam<HostileCase> {};
TEST_P(UnusableHistoryFiles, AreNeverWaitedOnNorWrittenThroughAndCostOnlyTheirEntryWithExitCode1) {
  RunCase(GetParam());
}
INSTANTIATE_TEST_SUITE_P(HostilePlatform, UnusableHistoryFiles, ::testing::ValuesIn(HistoryRefusalCases()), CaseName);

// Without a terminal no Esc can end a wait, so the waits end on their own.
class WithoutATerminal : public ::testing::TestWithParam<HostileCase> {};
TEST_P(WithoutATerminal, TheWaitsForHeldFilesEndAfterFifteenAndAHalfSeconds) { RunCase(GetParam()); }
INSTANTIATE_TEST_SUITE_P(HostilePlatform, WithoutATerminal, ::testing::ValuesIn(BoundedWaitCases()), CaseName);

}  // namespace
}  // namespace fc
