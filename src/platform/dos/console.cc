#include "platform/dos/console.h"

#include <string>

#include "platform/dos/real_mode.h"
#include "platform/dos/transfer.h"
#include "platform/run_end.h"
#include "platform/word_wrap.h"

namespace fc::dosx {
namespace {

constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;

// IOCTL 4400h: bit 7 a device, then bit 1 the console output.
bool StandardOutputIsConsole() {
  Registers r;
  r.eax = 0x4400;
  r.ebx = kStdout;
  Dos(r);
  return !r.carry() && (r.dx() & 0x80) && (r.dx() & 0x02);
}

void WriteHandle(const char* data, size_t n, uint16_t handle = kStdout) {
  while (n > 0) {
    const size_t step = n > 0x4000 ? 0x4000 : n;
    Registers r;
    Far at = ForDosToRead(data, step);
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = static_cast<uint32_t>(step);
    r.ds = at.segment;
    r.edx = at.offset;
    Dos(r);
    if (r.carry() || r.ax() == 0) return;  // a console that went away loses the text, not the run
    const size_t moved = r.ax() < step ? r.ax() : step;
    data += moved;
    n -= moved;
  }
}

// Lines end with CR LF on DOS.
template <typename Out>
void WithCrLf(std::string_view text, Out out) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    out(text.substr(start, i - start));
    out("\r\n");
    start = i + 1;
  }
  out(text.substr(start));
}

uint8_t VideoPage() {
  Registers r;
  r.eax = 0x0F00;
  Interrupt(0x10, r);
  return static_cast<uint8_t>(r.ebx >> 8);
}

// The BIOS keyboard buffer's head and tail (0040:001A, 0040:001C) are
// equal while no key waits: then no interrupt needs asking.
bool KeysInBuffer() { return PeekWord(0x41A) != PeekWord(0x41C); }

}  // namespace

DosConsole::DosConsole() : to_console_(StandardOutputIsConsole()) {}

void DosConsole::Emit(std::string_view bytes) {
  if (to_console_) {
    EmitColoured(bytes);
    return;
  }
  WriteHandle(bytes.data(), bytes.size());
}

// DOS's teletype output keeps the colour a cell had; so each printable
// character is first put with the colour by the BIOS, then written
// through DOS, which moves the cursor over it.
void DosConsole::EmitColoured(std::string_view bytes) {
  uint8_t page = VideoPage();
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b >= 0x20 || b == 0) {
      Registers r;
      r.eax = 0x0900u | b;
      r.ebx = static_cast<uint32_t>(page) << 8 | color_;
      r.ecx = 1;
      Interrupt(0x10, r);
    }
    WriteHandle(&c, 1);
  }
}

// One DOS write for the whole text, its line ends made CR LF: every trip
// to real mode costs more than the bytes it moves.
void DosConsole::Write(std::string_view cp437) {
  CheckBreak();
  if (to_console_) {
    WithCrLf(cp437, [this](std::string_view part) { Emit(part); });
    return;
  }
  std::string out;
  out.reserve(cp437.size() + 8);
  WithCrLf(cp437, [&out](std::string_view part) { out.append(part.data(), part.size()); });
  WriteHandle(out.data(), out.size());
}

void DosConsole::WriteLine(std::string_view cp437) {
  std::string line;
  line.reserve(cp437.size() + 1);
  line.append(cp437.data(), cp437.size());
  line += '\n';
  Write(line);
}

// As DOS function 06h writes, which never checks for Ctrl-Break.
void DosConsole::WriteDirect(std::string_view cp437) {
  WithCrLf(cp437, [](std::string_view part) {
    for (char c : part) {
      if (static_cast<uint8_t>(c) == 0xFF) continue;  // DL=FFh would read, not write
      Registers r;
      r.eax = 0x0600;
      r.edx = static_cast<uint8_t>(c);
      Dos(r);
    }
  });
}

// DOS's standard error is the console even when the batch file sends the
// output to a file: COMMAND.COM redirects only handles 0 and 1. No colour,
// no break check: the line is written whole, whatever is pending, broken
// where a word ends so that it fits the screen's 80 columns.
void DosConsole::Diagnostic(Severity, std::string_view line) {
  std::string text = "faxcrier: ";
  text.append(line.data(), line.size());
  text = WrapAtWords(text, kScreenLineWidth, "\r\n");
  text += "\r\n";
  WriteHandle(text.data(), text.size(), kStderr);
}

void DosConsole::SetColor(uint8_t color) {
  CheckBreak();
  color_ = color;
}

void DosConsole::ClearScreen() {
  CheckBreak();
  if (!to_console_) return;
  Registers mode;
  mode.eax = 0x0F00;
  Interrupt(0x10, mode);
  uint8_t columns = mode.ah();
  uint8_t rows = PeekByte(0x484);  // the BIOS's last row (EGA and later)
  if (rows == 0) rows = 24;
  Registers r;
  r.eax = 0x0600;
  r.ebx = static_cast<uint32_t>(color_) << 8;
  r.ecx = 0;
  r.edx = static_cast<uint32_t>(rows) << 8 | static_cast<uint8_t>(columns - 1);
  Interrupt(0x10, r);
  Registers home;
  home.eax = 0x0200;
  home.ebx = mode.ebx & 0xFF00;
  home.edx = 0;
  Interrupt(0x10, home);
}

void DosConsole::TakeBreakKey() {
  if (!KeysInBuffer()) return;
  Registers r;
  r.eax = 0x0100;
  Interrupt(0x16, r);
  if (r.zero()) return;
  if (r.al() != 3 && r.ax() != 0) return;
  Registers take;
  take.eax = 0x0000;
  Interrupt(0x16, take);
  break_from_key_ = true;
}

void DosConsole::NoteBreak() {
  TakeBreakKey();
  if (TakeBreakNoted()) break_from_dos_ = true;
  if (breaks_ignored_) break_from_dos_ = break_from_key_ = false;
}

bool DosConsole::BreakPending() {
  NoteBreak();
  return break_from_dos_ || break_from_key_;
}

// A Ctrl-C or Ctrl-Break key acts at the next console operation, as a
// signal does on the host, also while standard output is a file (DOS then
// checks for it only with BREAK ON). DOS writes "^C" on the console itself
// before it calls INT 23h; the program writes it to standard output unless
// that is the same console.
void DosConsole::CheckBreak() {
  NoteBreak();
  if (!break_from_dos_ && !break_from_key_) return;
  bool echoed = break_from_dos_ && !break_from_key_;
  break_from_dos_ = break_from_key_ = false;
  if (!(echoed && to_console_)) WithCrLf("^C\n", [this](std::string_view part) { Emit(part); });
  EndRunByBreak();
}

bool DosConsole::KeyWaiting() {
  CheckBreak();
  if (pending_scan_ >= 0) return true;
  Registers r;
  r.eax = 0x0100;
  Interrupt(0x16, r);
  return !r.zero();
}

// An extended key (AL 0 or E0h) reads as 0 and then its scan code, as
// DOS's ReadKey gives it.
uint8_t DosConsole::ReadKey() {
  CheckBreak();
  if (pending_scan_ >= 0) {
    uint8_t scan = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  if (!KeyWaiting()) return 0;
  Registers r;
  r.eax = 0x0000;
  Interrupt(0x16, r);
  if (r.al() == 0 || r.al() == 0xE0) {
    pending_scan_ = r.ah();
    return 0;
  }
  return r.al();
}

}  // namespace fc::dosx
