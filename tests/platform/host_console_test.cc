#include "platform/host/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

#include "platform/host/cp437.h"
#include "platform/host/signals.h"
#include "platform/run_end.h"

namespace fc {
namespace {

// A console writing into a pipe; what it wrote comes back from Output().
class PipedConsole {
 public:
  explicit PipedConsole(bool utf8, bool ansi = false) {
    if (pipe(fds_) != 0) ADD_FAILURE() << "pipe";
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    ConsoleOptions o;
    o.out_fd = fds_[1];
    o.in_fd = fds_[0];
    o.utf8 = utf8;
    o.ansi = ansi;
    console = std::make_unique<HostConsole>(o);
  }
  ~PipedConsole() {
    console.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  std::string Output() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }
  std::unique_ptr<HostConsole> console;

 private:
  int fds_[2];
};

// What a diagnostic line looks like on standard error: prefixed with the
// program's name, and under the journal with its syslog priority, so that
// `journalctl -p err` finds a failed run.
TEST(HostConsole, DiagnosticsGoToStandardErrorWithThePriorityUnderTheJournal) {
  struct Case {
    bool journal;
    Severity severity;
    const char* expected;
  };
  for (const Case& c : {Case{false, Severity::kError, "faxcrier: it broke\n"},
                        Case{true, Severity::kError, "<3>faxcrier: it broke\n"},
                        Case{true, Severity::kWarning, "<4>faxcrier: it broke\n"}}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ConsoleOptions o;
    o.out_fd = -1;
    o.err_fd = fds[1];
    o.journal = c.journal;
    HostConsole(o).Diagnostic(c.severity, "it broke");
    char buf[64] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    close(fds[1]);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), c.expected);
  }
}

TEST(HostConsole, StandardErrorIsTheJournalOnlyWhenJournalStreamNamesIt) {
  struct stat st;
  ASSERT_EQ(fstat(2, &st), 0);
  const char* saved = std::getenv("JOURNAL_STREAM");
  std::string saved_value = saved ? saved : "";
  setenv("JOURNAL_STREAM", (std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)).c_str(), 1);
  EXPECT_TRUE(ConsoleOptionsFromEnvironment().journal);
  setenv("JOURNAL_STREAM", (std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1)).c_str(), 1);
  EXPECT_FALSE(ConsoleOptionsFromEnvironment().journal);
  unsetenv("JOURNAL_STREAM");
  EXPECT_FALSE(ConsoleOptionsFromEnvironment().journal);
  if (saved) setenv("JOURNAL_STREAM", saved_value.c_str(), 1);
}

TEST(HostConsole, WritesCodePage437AsUtf8) {
  PipedConsole c(true);
  c.console->WriteLine("\xFE\xFE\xFE FaxCrier 0.55P\xE1");
  const char bytes[] = "\xFA \xFD \xF2 \x94 \x81 \x84 \x9A|\x00|";
  c.console->Write(std::string_view(bytes, sizeof bytes - 1));
  EXPECT_EQ(c.Output(), "■■■ FaxCrier 0.55Pß\n· ² ≥ ö ü ä Ü| |");
}

TEST(HostConsole, ShowsControlBytesAsGlyphsSoNoEscapeSequenceGetsThrough) {
  EXPECT_EQ(Cp437ToUtf8("\x1B[2J"), "←[2J");
  EXPECT_EQ(Cp437ToUtf8("a\r\nb\tc"), "a\r\nb\tc");
  EXPECT_EQ(Cp437ToUtf8("\x01\x7F\xFF"), "☺⌂\u00A0");
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(Cp437Glyph(static_cast<unsigned char>(b)).empty()) << b;
}

TEST(HostConsole, InCp437ModeWritesTheBytesUnchanged) {
  PipedConsole c(false);
  c.console->WriteLine("\xFE ok \xE1");
  EXPECT_EQ(c.Output(), "\xFE ok \xE1\n");
}

TEST(HostConsole, WritesNoEscapeSequencesWithoutATerminal) {
  PipedConsole c(true);
  c.console->ClearScreen();
  c.console->SetColor(15);
  c.console->WriteLine("plain");
  EXPECT_EQ(c.Output(), "plain\n");
  EXPECT_FALSE(ConsoleOptionsFromEnvironment().ansi) << "the test's standard output is a terminal?";
}

TEST(HostConsole, MapsDosColoursToTheMatchingAnsiColours) {
  EXPECT_EQ(AnsiColor(0), "\x1b[0;30m");
  EXPECT_EQ(AnsiColor(1), "\x1b[0;34m");   // blue
  EXPECT_EQ(AnsiColor(4), "\x1b[0;31m");   // red
  EXPECT_EQ(AnsiColor(6), "\x1b[0;33m");   // brown
  EXPECT_EQ(AnsiColor(7), "\x1b[0;37m");
  EXPECT_EQ(AnsiColor(14), "\x1b[0;93m");  // yellow
  EXPECT_EQ(AnsiColor(15), "\x1b[0;97m");
  EXPECT_EQ(AnsiColor(128 + 12), "\x1b[0;91;5m");
  PipedConsole c(true, true);
  c.console->ClearScreen();
  c.console->SetColor(9);
  EXPECT_EQ(c.Output(), "\x1b[H\x1b[2J\x1b[0;94m");
}

// The break handlers for the length of a test, then the dispositions the
// test binary had.
class BreakHandlers {
 public:
  BreakHandlers() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
    InstallBreakHandlers();
  }
  ~BreakHandlers() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
  struct sigaction saved_[std::size(kSignals)] {};
};

TEST(HostConsole, ABreakSignalActsAtTheNextConsoleOperation) {
  BreakHandlers handlers;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    PipedConsole c(true);
    c.console->Write("before ");
    raise(sig);
    try {
      c.console->Write("after");
      ADD_FAILURE() << "the break did not end the run: " << sig;
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.code, 255) << sig;
      EXPECT_FALSE(end.runtime_error) << sig;
    }
    EXPECT_EQ(c.Output(), "before ^C\n") << sig;
    EXPECT_NO_THROW(c.console->CheckBreak()) << sig;
  }
}

TEST(HostConsole, WithoutATerminalNoKeyIsEverWaiting) {
  PipedConsole c(true);
  EXPECT_FALSE(c.console->KeyWaiting());
}

TEST(HostConsole, OnATerminalReadsAWaitingKeyRawAndRestoresTheModeAfterwards) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  struct termios before;
  tcgetattr(terminal, &before);
  {
    ConsoleOptions o;
    o.out_fd = terminal;
    o.in_fd = terminal;
    o.keyboard = true;
    HostConsole console(o);
    EXPECT_FALSE(console.KeyWaiting());
    struct termios raw;
    tcgetattr(terminal, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    usleep(50000);
    EXPECT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadKey(), 27);
    EXPECT_FALSE(console.KeyWaiting());
    // An arrow key is an extended key (0, then a code), never an Esc.
    ASSERT_EQ(write(master, "\x1b[A", 3), 3);
    usleep(50000);
    EXPECT_TRUE(console.KeyWaiting());
    EXPECT_EQ(console.ReadKey(), 0);
    EXPECT_EQ(console.ReadKey(), 'A');
    EXPECT_FALSE(console.KeyWaiting());
  }
  struct termios after;
  tcgetattr(terminal, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace fc
