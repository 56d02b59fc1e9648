// An in-memory console for unit tests: records what is written and the
// colours set, and serves keys queued by the test.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/console.h"

namespace fc {

class MemoryConsole : public Console {
 public:
  // Everything written, lines ended by "\n".
  std::string output;
  // Each colour change: the length of `output` at that moment and the colour.
  std::vector<std::pair<size_t, uint8_t>> colors;
  int clears = 0;
  // Keys the "user" has typed and not yet read.
  std::deque<uint8_t> keys;
  // A Ctrl-Break has arrived and acts at the next console operation.
  bool break_pending = false;
  // A Ctrl-Break arrives after this many more console operations (-1: never).
  int break_after_ops = -1;
  // Set by the system's IgnoreBreaks(): breaks arrive but end nothing.
  bool breaks_ignored = false;

  // Whether keys can arrive (a terminal on the host).
  bool keyboard = true;

  bool HasKeyboard() override { return keyboard; }
  // Every diagnostic line, in order, with its severity.
  std::vector<std::pair<Severity, std::string>> diagnostics;
  void Diagnostic(Severity severity, std::string_view line) override { diagnostics.emplace_back(severity, line); }
  void Write(std::string_view cp437) override;
  void WriteDirect(std::string_view cp437) override { output.append(cp437); }
  void SetColor(uint8_t color) override;
  void ClearScreen() override;
  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  void CheckBreak() override;

  // The output split into lines (without "\n").
  std::vector<std::string> Lines() const;
  uint8_t current_color = 7;
};

}  // namespace fc
