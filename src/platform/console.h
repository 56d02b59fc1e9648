// The text console: code page 437 output, DOS colours, the keyboard.
//
// Ctrl-Break: a break that has arrived (SIGINT, SIGTERM, SIGHUP on the
// host; INT 23h on DOS) acts at the next console operation: "^C" is
// written and the run ends with exit code 255 (EndRunByBreak,
// platform/run_end.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace fc {

// How much a diagnostic line matters (the journal's priorities).
enum class Severity { kError, kWarning };

class Console {
 public:
  virtual ~Console() = default;

  // Writes bytes of code page 437; "\n" ends a line.
  virtual void Write(std::string_view cp437) = 0;

  // Writes as DOS's direct console output does, which never stops for
  // Ctrl-Break: no break check, so the run-time error line is written
  // whole even while a break is pending.
  virtual void WriteDirect(std::string_view cp437) = 0;

  // DOS text colour 0-15, plus 128 for blink.
  virtual void SetColor(uint8_t color) = 0;

  // Clears the screen in the colour in force and puts the cursor home;
  // nothing on a console that is no screen (output to a file or a pipe).
  // Acts on a pending Ctrl-Break first.
  virtual void ClearScreen() = 0;

  // True when keys can arrive at all (standard input is a terminal or the
  // keyboard); without one no key is ever waiting, so a wait that only a
  // key could end must be bounded.
  virtual bool HasKeyboard() = 0;

  // True when a key is waiting; never waits.
  virtual bool KeyWaiting() = 0;

  // Takes the waiting key (27 is Esc; 0 starts an extended key whose
  // second code follows). Only called after KeyWaiting() said true.
  virtual uint8_t ReadKey() = 0;

  // A line for the person who runs the program, outside the DOS console's
  // own texts: on the host standard error, "faxcrier: " first (and the
  // syslog priority under the journal); on DOS standard error (handle 2),
  // "faxcrier: " first and CR LF last. Never checks
  // Ctrl-Break and never fails.
  virtual void Diagnostic(Severity severity, std::string_view line) = 0;

  // Acts on a pending Ctrl-Break (see above); returns when there is none.
  virtual void CheckBreak() = 0;

  // Write, then the line's end; a console may put both out at once.
  virtual void WriteLine(std::string_view cp437) {
    Write(cp437);
    Write("\n");
  }
};

}  // namespace fc
