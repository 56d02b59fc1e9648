// Runs one piece of the program as a whole run, finished where its end is
// raised as the program's own runs are (platform/run_end.h).
#pragma once

#include <functional>
#include <optional>

#include "driver/run_state.h"
#include "platform/run_end.h"
#include "support/program_end.h"

namespace fc::testing {

enum class Finisher {
  kWhole,               // FinishRun: the exit procedures, then the error line
  kExitProceduresOnly,  // leaves the console to what the piece wrote itself
};

struct PieceRun {
  RunState* state = nullptr;
  const std::function<void()>* piece = nullptr;
  Finisher finisher = Finisher::kWhole;
  bool returned = false;
  std::optional<RunEnd> end;  // the first end; none when the piece returned
};

// The end of the run, or nothing when the piece returned; *status is the
// exit status that the run gave.
inline std::optional<RunEnd> RunAsProgram(RunState& state, const std::function<void()>& piece,
                                          Finisher finisher = Finisher::kWhole, int* status = nullptr) {
  PieceRun run;
  run.state = &state;
  run.piece = &piece;
  run.finisher = finisher;
  SetRunFinisher(
      [](void* context, const RunEnd& end) {
        auto& r = *static_cast<PieceRun*>(context);
        if (!r.returned && !r.end) r.end = end;
        if (r.finisher == Finisher::kWhole) return FinishRun(*r.state, end);
        r.state->exit_chain.RunAll();
        return end.code & 0xFF;
      },
      &run);
  int code = RunProgram(
      [](void* context) {
        auto& r = *static_cast<PieceRun*>(context);
        (*r.piece)();
        r.returned = true;
      },
      &run);
  SetRunFinisher(nullptr, nullptr);
  if (status) *status = code;
  return run.end;
}

}  // namespace fc::testing
