#include "driver/task.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"

namespace fc {

bool IsPlainNamePart(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\\/:.*?\"<>|+,;=[]").find(c) != std::string_view::npos)
      return false;
  return true;
}

namespace {

// The report's name is "ZF", the text and ".TMP": a longer text than this
// would not fit DOS's eight characters, which DOS cuts and the host does
// not, so two tasks would share one report on DOS.
constexpr size_t kTaskTextMax = 6;

}  // namespace

void ReadTaskNumber(RunState& state) {
  state.TaskText = state.os.sys.GetEnv("TASK");
  state.TaskPresent = false;
  state.TaskNumber = 0;
  if (!IsPlainNamePart(state.TaskText) || state.TaskText.size() > kTaskTextMax) {
    state.os.console.WriteLine("\xFE TASK " + state.TaskText + " cannot be part of a file name");
    EndRun(exit_code::kStopped);
  }
  if (state.TaskText.empty()) return;
  if (auto value = ParseInteger(state.TaskText)) {
    state.TaskPresent = true;
    state.TaskNumber = static_cast<uint8_t>(static_cast<uint32_t>(*value) & 0xFF);
  }
}

}  // namespace fc
