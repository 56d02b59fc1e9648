// The console on the host: CP437 written as UTF-8 (or unchanged with
// FAXCRIER_CONSOLE=cp437), ANSI clear and colours only on a terminal,
// the keyboard read raw and without waiting when standard input is one.
#pragma once

#include <termios.h>

#include <deque>
#include <string>

#include "platform/console.h"

namespace fc {

struct ConsoleOptions {
  int out_fd = 1;
  int in_fd = 0;
  bool utf8 = true;   // false: bytes unchanged
  bool ansi = false;  // clear screen and colours as ANSI sequences
  bool keyboard = false;  // standard input is a terminal
  int err_fd = 2;
  bool journal = false;   // standard error is the journal's stream (JOURNAL_STREAM)
};

// The options for the process: from FAXCRIER_CONSOLE, NO_COLOR, TERM and
// whether standard input and output are terminals.
ConsoleOptions ConsoleOptionsFromEnvironment();

// The ANSI sequence of a DOS text colour (0-15, +128 blink).
std::string AnsiColor(uint8_t color);

class HostConsole : public Console {
 public:
  explicit HostConsole(ConsoleOptions options);
  ~HostConsole() override;
  HostConsole(const HostConsole&) = delete;
  HostConsole& operator=(const HostConsole&) = delete;

  bool HasKeyboard() override { return options_.keyboard; }
  void Diagnostic(Severity severity, std::string_view line) override;
  void Write(std::string_view cp437) override;
  // One write for the text and its line's end.
  void WriteLine(std::string_view cp437) override;
  void WriteDirect(std::string_view cp437) override;
  void SetColor(uint8_t color) override;
  void ClearScreen() override;
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  void CheckBreak() override;

 private:
  void Emit(std::string_view bytes);
  bool EnterRawMode();
  void LeaveRawMode();

  ConsoleOptions options_;
  bool raw_ = false;
  bool raw_failed_ = false;
  struct termios saved_ {};
  // Key codes read from the terminal and not yet taken, DOS style: an
  // arrow or function key is 0 and then a second code.
  std::deque<uint8_t> pending_keys_;
  bool ReadTerminalByte(int wait_ms, uint8_t* byte);
};

}  // namespace fc
