// The one fixture of the in-process tests: an in-memory platform, the run
// state made from it when first asked for, and a piece of the program run
// as a run (platform/run_end.h), which tells how that run ended: its exit
// code, its run-time error with the number and code address it names.
//
//   ProgramFixture p;
//   p.mem.fs.AddFile("D:\\ZFAX\\ZFAX.CFG", bytes);
//   p.mem.sys.command_tail = "D:\\ZFAX -H";
//   RunOutcome end = p.Run(ReadFaxConfig);
//   EXPECT_EQ(end.exit_code, 2);
//
// A table makes one fixture per case; TEST_F takes ProgramTest.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/run_state.h"
#include "platform/memory/platform.h"
#include "testing/run_as_program.h"

namespace fc::testing {

// How the run of a piece ended.
struct RunOutcome {
  bool ended = false;          // the piece ended the run itself; false: it returned
  int exit_code = 0;           // the process status that the run gave
  bool runtime_error = false;  // it ended as a run-time error
  int error_number = 0;        // that error's number; 0 without one
  const void* address = nullptr;  // the code address its error line names; nullptr without one
  std::string console;         // the console's output when the run was over
};

class ProgramFixture {
 public:
  MemoryPlatform mem;

  // The run state, made at the first call from the platform as it stands
  // then (the command tail among it) and kept for the fixture's life.
  RunState& state() {
    if (!state_) {
      state_ = std::make_unique<RunState>(Platform{fs_ ? *fs_ : mem.fs, console_ ? *console_ : mem.console, mem.sys});
    }
    return *state_;
  }

  // The state's file system is `fs` (one that forwards to mem.fs, say)
  // instead of mem.fs; before state() is first called.
  void UseFileSystem(FileSystem& fs) {
    EXPECT_FALSE(state_) << "the run state is made already";
    fs_ = &fs;
  }

  // The state's console is `console` instead of mem.console (Lines() and
  // the outcome's console still read mem.console); before state().
  void UseConsole(Console& console) {
    EXPECT_FALSE(state_) << "the run state is made already";
    console_ = &console;
  }

  // Runs piece(state()) as a run. Its end runs the exit procedures; with
  // Finisher::kWhole the run-time error line follows on the console, else
  // the console keeps only what the piece wrote.
  RunOutcome Run(const std::function<void(RunState&)>& piece, Finisher finisher = Finisher::kExitProceduresOnly) {
    RunState& s = state();
    RunOutcome outcome;
    std::optional<RunEnd> end = RunAsProgram(s, [&] { piece(s); }, finisher, &outcome.exit_code);
    outcome.ended = end.has_value();
    outcome.runtime_error = end && end->runtime_error;
    outcome.error_number = outcome.runtime_error ? end->code : 0;
    outcome.address = outcome.runtime_error ? end->address : nullptr;
    outcome.console = mem.console.output;
    return outcome;
  }

  // The console's lines, and a file's bytes ("<missing>" when it is not there).
  std::vector<std::string> Lines() const { return mem.console.Lines(); }
  std::string Bytes(const std::string& path) const { return mem.fs.FileBytes(path).value_or("<missing>"); }

 private:
  FileSystem* fs_ = nullptr;
  Console* console_ = nullptr;
  std::unique_ptr<RunState> state_;
};

// The fixture for TEST_F (gtest's own Run is hidden behind the piece's).
class ProgramTest : public ::testing::Test, public ProgramFixture {
 protected:
  using ProgramFixture::Run;
};

}  // namespace fc::testing
