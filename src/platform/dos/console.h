// The console of the DOS program: text through DOS standard output
// (INT 21h AH=40h on handle 1, so "> FILE" works), lines ended by CR LF,
// colours and clearing through the BIOS only while standard output is the
// console device, keys from the BIOS (INT 16h), Ctrl-Break from the
// program's INT 23h handler or a Ctrl-C / Ctrl-Break key met at the
// keyboard. Diagnostics go to DOS standard error (handle 2), as the host
// writes them to its standard error.
#pragma once

#include "platform/console.h"

namespace fc::dosx {

class DosConsole : public Console {
 public:
  DosConsole();

  void Write(std::string_view cp437) override;
  // The text and its CR LF in one DOS write.
  void WriteLine(std::string_view cp437) override;
  void WriteDirect(std::string_view cp437) override;
  void SetColor(uint8_t color) override;
  void ClearScreen() override;
  bool HasKeyboard() override { return true; }
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  void Diagnostic(Severity severity, std::string_view line) override;
  void CheckBreak() override;
  // The break service of the system (platform/system.h).
  bool BreakPending();
  void IgnoreBreaks() { breaks_ignored_ = true; }

 private:
  void Emit(std::string_view bytes);
  void EmitColoured(std::string_view bytes);
  // Takes a waiting Ctrl-C or Ctrl-Break key as a break.
  void TakeBreakKey();
  // Takes a Ctrl-C or Ctrl-Break key and the INT 23h handler's note into
  // the console's own flags, where they stay until acted on.
  void NoteBreak();

  bool to_console_ = false;  // standard output is the console device
  uint8_t color_ = 7;
  bool break_from_key_ = false;
  bool break_from_dos_ = false;
  bool breaks_ignored_ = false;
  int pending_scan_ = -1;  // the second code of an extended key
};

}  // namespace fc::dosx
