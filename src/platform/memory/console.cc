#include "platform/memory/console.h"

#include "platform/run_end.h"

namespace fc {

void MemoryConsole::CheckBreak() {
  if (break_after_ops > 0 && --break_after_ops == 0) break_pending = true;
  if (breaks_ignored) break_pending = false;
  if (!break_pending) return;
  break_pending = false;
  output += "^C\n";
  EndRunByBreak();
}

void MemoryConsole::Write(std::string_view cp437) {
  CheckBreak();
  output.append(cp437);
}

void MemoryConsole::SetColor(uint8_t color) {
  CheckBreak();
  current_color = color;
  colors.emplace_back(output.size(), color);
}

void MemoryConsole::ClearScreen() {
  CheckBreak();
  ++clears;
}

bool MemoryConsole::KeyWaiting() {
  CheckBreak();
  return !keys.empty();
}

uint8_t MemoryConsole::ReadKey() {
  CheckBreak();
  if (keys.empty()) return 0;
  uint8_t k = keys.front();
  keys.pop_front();
  return k;
}

std::vector<std::string> MemoryConsole::Lines() const {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : output) {
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace fc
