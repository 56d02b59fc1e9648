// Ending a run as a platform service: the finisher runs once per end, where
// the end is raised, and an end inside it does not start another.
#include "platform/run_end.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "driver/main_flow.h"
#include "driver/run_state.h"
#include "platform/memory/platform.h"
#include "sample_system.h"
#include "testing/memory_decorator.h"
#include "testing/run_as_program.h"

namespace fc {
namespace {

TEST(RunEnd, AnEndInsideAnExitProcedureKeepsTheFirstEndAndTheRestOfTheChain) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  std::string order;
  state.exit_chain.Register([&] { order += "a"; });
  state.exit_chain.Register([&] {
    order += "b";
    EndRun(7);  // abandons only this procedure
  });
  state.exit_chain.Register([&] {
    order += "c";
    RaiseRuntimeErrorAt(2, nullptr);
  });
  int status = 0;
  auto end = testing::RunAsProgram(state, [] { RaiseRuntimeErrorAt(101, nullptr); }, testing::Finisher::kWhole, &status);
  EXPECT_EQ(status, 101);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->code, 101);
  EXPECT_EQ(order, "cba");
  EXPECT_EQ(mem.console.output, "Runtime error 101 at 0000:1A2B.\n");
}

TEST(RunEnd, TheExitProceduresRunWhereTheEndIsRaisedBeforeAnythingUnwinds) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  bool alive = false, seen_alive = false;
  state.exit_chain.Register([&] { seen_alive = alive; });
  struct Frame {
    bool& flag;
    explicit Frame(bool& f) : flag(f) { flag = true; }
    ~Frame() { flag = false; }
  };
  testing::RunAsProgram(state, [&] {
    Frame frame(alive);
    EndRun(3);
  });
  EXPECT_TRUE(seen_alive);
  EXPECT_FALSE(alive);
}

TEST(RunEnd, OutsideARunAnEndOnlyUnwinds) {
  MemoryPlatform mem;
  RunState state(mem.platform());
  bool finished = false;
  SetRunFinisher([](void* f, const RunEnd&) { return *static_cast<bool*>(f) = true, 0; }, &finished);
  try {
    EndRun(5);
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.code, 5);
  }
  SetRunFinisher(nullptr, nullptr);
  EXPECT_FALSE(finished);
}

// A disk on which the heap gives out at the first write into the message's
// work file, as operator new fails: it asks the new handler first.
struct HeapGivingOutDisk : testing::MemoryDecorator {
  using MemoryDecorator::MemoryDecorator;
  FileHandle work_file = kNoHandle;
  DosError DoCreateNew(const Text& p, uint8_t m, FileHandle* h) override {
    DosError e = inner_.CreateNew(p, m, h);
    if (e == dos::kOk && p.ends_with(".TMP")) work_file = *h;
    return e;
  }
  DosError DoWrite(FileHandle h, const void* d, size_t n, size_t* put) override {
    if (h != kNoHandle && h == work_file) {
      if (std::new_handler handler = std::get_new_handler()) handler();
      throw std::bad_alloc();
    }
    return inner_.Write(h, d, n, put);
  }
};

TEST(RunEnd, AHeapThatGivesOutWhileTheNetmailIsWrittenIs203AndLeavesNoWorkFile) {
  MemoryPlatform mem;
  samples::StandardSampleSystem().WriteTo(mem.fs);
  std::vector<std::string> before = mem.fs.List("C:\\FD\\NETMAIL");
  HeapGivingOutDisk disk(mem.fs);
  mem.sys.env["FD"] = "C:\\FD";
  mem.sys.command_tail = "D:\\ZFAX -N";
  RunState state(Platform{disk, mem.console, mem.sys});
  EXPECT_EQ(RunFaxCrier(state), 203);
  EXPECT_NE(disk.work_file, kNoHandle);
  EXPECT_EQ(mem.fs.List("C:\\FD\\NETMAIL"), before);
  EXPECT_TRUE(mem.console.output.ends_with("Runtime error 203 at 0000:1A2B.\n")) << mem.console.output;
  EXPECT_EQ(state.message_in_progress, nullptr);
}

}  // namespace
}  // namespace fc
