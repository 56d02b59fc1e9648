#include "platform/host/console.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/cp437.h"
#include "platform/host/signals.h"
#include "platform/run_end.h"

namespace fc {
namespace {

// DOS colour order (black, blue, green, cyan, red, magenta, brown, grey)
// in ANSI numbers.
constexpr int kAnsiOfDos[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool Set(const char* name) { return std::getenv(name) != nullptr; }

// systemd names the stream it connected as "device:inode".
bool StandardErrorIsJournal(int fd) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat st;
  if (!stream || fstat(fd, &st) != 0) return false;
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) == stream;
}

const char* JournalPriority(Severity severity) {
  switch (severity) {
    case Severity::kError: return "<3>";
    case Severity::kWarning: return "<4>";
  }
  return "";
}

}  // namespace

ConsoleOptions ConsoleOptionsFromEnvironment() {
  ConsoleOptions o;
  const char* mode = std::getenv("FAXCRIER_CONSOLE");
  o.utf8 = !(mode && strcasecmp(mode, "cp437") == 0);
  const char* term = std::getenv("TERM");
  o.ansi = isatty(o.out_fd) && !Set("NO_COLOR") && !(term && std::strcmp(term, "dumb") == 0);
  o.keyboard = isatty(o.in_fd);
  o.journal = StandardErrorIsJournal(o.err_fd);
  return o;
}

std::string AnsiColor(uint8_t color) {
  int dos = color & 0x0F;
  int ansi = kAnsiOfDos[dos & 7] + (dos >= 8 ? 90 : 30);
  std::string seq = "\x1b[0;" + std::to_string(ansi);
  if (color & 0x80) seq += ";5";
  return seq + "m";
}

HostConsole::HostConsole(ConsoleOptions options) : options_(options) {}

HostConsole::~HostConsole() {
  LeaveRawMode();
  if (options_.ansi) Emit("\x1b[0m");
}

void HostConsole::Emit(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t w = write(options_.out_fd, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // a console that went away loses the text, not the run
    bytes.remove_prefix(static_cast<size_t>(w));
  }
}

void HostConsole::Diagnostic(Severity severity, std::string_view line) {
  std::string text = options_.journal ? JournalPriority(severity) : "";
  text += "faxcrier: ";
  text.append(line);
  text += "\n";
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t w = write(options_.err_fd, rest.data(), rest.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    rest.remove_prefix(static_cast<size_t>(w));
  }
}

void HostConsole::CheckBreak() {
  if (!TakeBreak()) return;
  Emit("^C\n");
  EndRunByBreak();
}

void HostConsole::Write(std::string_view cp437) {
  CheckBreak();
  WriteDirect(cp437);
}

void HostConsole::WriteLine(std::string_view cp437) {
  CheckBreak();
  std::string line = options_.utf8 ? Cp437ToUtf8(cp437) : std::string(cp437);
  line += '\n';
  Emit(line);
}

void HostConsole::WriteDirect(std::string_view cp437) {
  if (options_.utf8)
    Emit(Cp437ToUtf8(cp437));
  else
    Emit(cp437);
}

void HostConsole::SetColor(uint8_t color) {
  CheckBreak();
  if (options_.ansi) Emit(AnsiColor(color));
}

void HostConsole::ClearScreen() {
  CheckBreak();
  if (options_.ansi) Emit("\x1b[H\x1b[2J");
}

// Raw mode only once a key is asked for, and only in the foreground, so a
// run in the background is never stopped by touching the terminal.
bool HostConsole::EnterRawMode() {
  if (raw_) return true;
  if (raw_failed_ || !options_.keyboard) return false;
  raw_failed_ = true;
  pid_t foreground = tcgetpgrp(options_.in_fd);
  if (foreground >= 0 && foreground != getpgrp()) return false;
  if (tcgetattr(options_.in_fd, &saved_) != 0) return false;
  struct termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(options_.in_fd, TCSANOW, &raw) != 0) return false;
  raw_ = true;
  raw_failed_ = false;
  return true;
}

void HostConsole::LeaveRawMode() {
  if (!raw_) return;
  tcsetattr(options_.in_fd, TCSANOW, &saved_);
  raw_ = false;
}

bool HostConsole::ReadTerminalByte(int wait_ms, uint8_t* byte) {
  struct pollfd p {options_.in_fd, POLLIN, 0};
  if (poll(&p, 1, wait_ms) <= 0 || !(p.revents & POLLIN)) return false;
  return read(options_.in_fd, byte, 1) == 1;
}

bool HostConsole::KeyWaiting() {
  CheckBreak();
  if (!pending_keys_.empty()) return true;
  if (!EnterRawMode()) return false;
  uint8_t key = 0;
  if (!ReadTerminalByte(0, &key)) return false;
  // A terminal sends an arrow or function key as Esc followed at once by
  // "[" or "O" and more bytes. Such a sequence becomes DOS's extended key,
  // 0 and a second code, so that only the Esc key itself reads as 27.
  uint8_t next = 0;
  if (key == 27 && ReadTerminalByte(15, &next) && (next == '[' || next == 'O')) {
    uint8_t last = next;
    for (int i = 0; i < 8 && ReadTerminalByte(15, &last); ++i)
      if (last >= 0x40 && last <= 0x7E) break;
    pending_keys_.push_back(0);
    pending_keys_.push_back(last == 0 ? 1 : last);
    return true;
  }
  pending_keys_.push_back(key);
  if (key == 27 && next != 0) pending_keys_.push_back(next);
  return true;
}

uint8_t HostConsole::ReadKey() {
  CheckBreak();
  if (pending_keys_.empty() && !KeyWaiting()) return 0;
  uint8_t key = pending_keys_.front();
  pending_keys_.pop_front();
  return key;
}

}  // namespace fc
