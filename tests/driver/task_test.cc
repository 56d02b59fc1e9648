// TASK, read once at start-up: its text names the report, its number the
// task's mailer files; a text DOS cannot take in a file name ends the run
// there, before any file is read or written.
#include "driver/task.h"

#include <gtest/gtest.h>

#include <optional>

#include "driver/run_state.h"
#include "platform/memory/platform.h"
#include "testing/program_fixture.h"

namespace fc {
namespace {

struct TaskCase {
  std::optional<const char*> task;  // nullopt: not set
  bool present;
  uint8_t number;
};

TEST(ReadTaskNumber, TakesTheLowEightBitsOfAValidNumber) {
  const TaskCase cases[] = {
      {std::nullopt, false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"7x", false, 0},
      {"7", true, 7},
      {"  12", true, 12},
      {"300", true, 44},
      {"-1", true, 255},
      {"$1F", true, 31},
  };
  for (const auto& c : cases) {
    MemoryPlatform mem;
    if (c.task) mem.sys.env["TASK"] = *c.task;
    RunState state(mem.platform());
    state.TaskPresent = true;
    state.TaskNumber = 99;
    ReadTaskNumber(state);
    EXPECT_EQ(state.TaskText, c.task.value_or("")) << c.task.value_or("(unset)");
    EXPECT_EQ(state.TaskPresent, c.present) << c.task.value_or("(unset)");
    EXPECT_EQ(state.TaskNumber, c.number) << c.task.value_or("(unset)");
  }
}

// Every character DOS refuses in a name ends the run at the task's
// reading with the program's line and exit code 1; the others pass, a
// blank among them (DOS drops a name's trailing blanks).
TEST(ReadTaskNumber, ATextDosCannotTakeInAFileNameEndsTheRunWith1) {
  for (const char* task : {"..", "1.2", "C:X", "a/b", "a\\b", "*", "?", "\"", "<", ">", "|", "+", ",", "3;",
                           "=", "[", "]", "\x01", "\x1F"}) {
    testing::ProgramFixture run;
    run.mem.sys.env["TASK"] = task;
    testing::RunOutcome end = run.Run([](RunState& s) { ReadTaskNumber(s); });
    EXPECT_TRUE(end.ended) << task;
    EXPECT_EQ(end.exit_code, 1) << task;
    EXPECT_EQ(run.mem.console.output, "\xFE TASK " + std::string(task) + " cannot be part of a file name\n") << task;
  }
  for (const char* task : {"", "7", " 7", "abc", "A-B_C", "$1F", "~1", "\x80\xE1"}) {
    testing::ProgramFixture run;
    run.mem.sys.env["TASK"] = task;
    EXPECT_FALSE(run.Run([](RunState& s) { ReadTaskNumber(s); }).ended) << task;
    EXPECT_TRUE(IsPlainNamePart(task)) << task;
  }
}

}  // namespace
}  // namespace fc
