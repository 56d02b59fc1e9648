#include "platform/host/system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "platform/host/attributes.h"
#include "platform/host/errors.h"
#include "platform/memory/console.h"
#include "platform/memory/system.h"
#include "platform/run_end.h"

namespace fc {
namespace {

TEST(HostSystem, ProbesAnswerAsThePlainDosOfTheTests) {
  HostProbes host;
  MemoryProbes plain;
  EXPECT_EQ(host.DesqviewQuery().al, plain.desqview.al);
  EXPECT_EQ(host.DesqviewQuery().bx, plain.desqview.bx);
  EXPECT_EQ(host.TopViewQuery(), plain.topview_bx);
  EXPECT_EQ(host.DosVersion().al, 5);
  EXPECT_EQ(host.DosVersion().ah, 0);
  EXPECT_EQ(host.WindowsEnhancedCheck().al, plain.windows_enhanced.al);
  EXPECT_EQ(host.DoubleDosCheck(), plain.doubledos_al);
  EXPECT_EQ(host.WindowsRealCheck(), plain.windows_real_ax);
  EXPECT_EQ(host.TaskSwitcherCheck().ax, plain.task_switcher.ax);
  EXPECT_EQ(host.Int15Vector().segment, plain.int15.segment);
  EXPECT_EQ(host.Int15Vector().offset, plain.int15.offset);
  EXPECT_EQ(host.VmixQuery().ax, plain.vmix.ax);
  EXPECT_EQ(host.DrDosQuery(), plain.drdos_ax);
  uint8_t bytes[4] = {1, 2, 3, 4};
  host.ReadMemory(0x400, bytes, 4);
  EXPECT_EQ(bytes[0] | bytes[1] | bytes[2] | bytes[3], 0);
}

TEST(HostSystem, SleepsOnTheClockAndEndsOnABreak) {
  MemoryConsole console;
  HostSystem sys(console, "");
  auto start = std::chrono::steady_clock::now();
  sys.SleepMs(120);
  auto slept = std::chrono::steady_clock::now() - start;
  EXPECT_GE(slept, std::chrono::milliseconds(120));
  EXPECT_LT(slept, std::chrono::milliseconds(400));
  console.break_after_ops = 3;  // arrives during the wait
  try {
    sys.SleepMs(5000);
    FAIL() << "no break";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.code, 255);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

TEST(HostSystem, RaisesTheSoftHandleLimitWhereTheHardLimitAllows) {
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  MemoryConsole console;
  HostSystem(console, "").RaiseHandleLimit(255);
  struct rlimit now;
  getrlimit(RLIMIT_NOFILE, &now);
  EXPECT_EQ(now.rlim_cur, saved.rlim_max >= 255 ? 255u : saved.rlim_max);
  setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(HostSystem, TellsLocalTimeAndCodeOffsetsFromTheImageStart) {
  MemoryConsole console;
  HostSystem sys(console, "");
  setenv("TZ", "UTC0", 1);
  DateTime utc = sys.Now();
  setenv("TZ", "XYZ-3", 1);
  DateTime east = sys.Now();
  unsetenv("TZ");
  EXPECT_EQ((utc.hour + 3) % 24, east.hour);
  EXPECT_GE(utc.year, 2024);
  uint32_t offset = sys.CodeOffset(reinterpret_cast<const void*>(&HostErrorText));
  EXPECT_GT(offset, 0u);
  EXPECT_LT(offset, 64u << 20);
  EXPECT_EQ(sys.CodeOffset(nullptr), 0u);  // an error raised nowhere in particular
}

TEST(HostErrors, HostErrorsBecomeTheirDosCodes) {
  struct Case {
    int err;
    DosError dos;
  } cases[] = {{ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5}, {EPERM, 5}, {EROFS, 5},
               {EBADF, 6}, {EEXIST, 80}, {ENOSPC, 101}, {EFBIG, 101}, {EDQUOT, 101}};
  for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err), c.dos) << c.err;
  EXPECT_EQ(DosErrorFromErrno(ENOENT, "/tmp/none.txt"), dos::kFileNotFound);
  EXPECT_EQ(DosErrorFromErrno(ENOENT, "/tmp/no-such-dir-here/none.txt"), dos::kPathNotFound);
}

// The same errno means another DOS code after another kind of call: a
// refused lock is another program's hold, a refused open is not; a link
// met by an open that never follows one is access denied, not a path
// that loops; any failed write is a failed write.
TEST(HostErrors, WhatAnErrnoMeansDependsOnTheKindOfCall) {
  struct Case {
    int err;
    HostCall call;
    DosError dos;
    const char* text;
  } cases[] = {
      {EWOULDBLOCK, HostCall::kOpen, 32, "held by another program under a lease"},
      {EWOULDBLOCK, HostCall::kOpenNoFollow, 32, "held by another program under a lease"},
      {EWOULDBLOCK, HostCall::kPath, 5, nullptr},
      {ELOOP, HostCall::kOpenNoFollow, 5, "a symbolic link"},
      {ELOOP, HostCall::kOpen, 3, "too many symbolic links"},
      {EACCES, HostCall::kOpen, 5, "permission denied"},
      {EACCES, HostCall::kLock, 32, "held by another program"},
      {EAGAIN, HostCall::kLock, 32, "held by another program"},
      {ENOLCK, HostCall::kLock, 5, "the file system keeps no locks for sharing modes"},
      {EINVAL, HostCall::kLock, 5, "the file system keeps no locks for sharing modes"},
      {EIO, HostCall::kWrite, 5, nullptr},
      {ENOENT, HostCall::kWrite, 101, nullptr},
      {ENOSPC, HostCall::kWrite, 101, "no space left on the device"},
      {EBADF, HostCall::kWrite, 6, nullptr},
      {EROFS, HostCall::kWrite, 5, "read-only file system"},
      {EIO, HostCall::kFlush, 101, nullptr},
      {EINVAL, HostCall::kFlush, 0, nullptr},
      {EROFS, HostCall::kFlush, 0, nullptr},
      {EXDEV, HostCall::kPath, 17, "not on the same drive"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.err, c.call), c.dos) << c.err << " after call kind " << static_cast<int>(c.call);
    if (c.text) {
      EXPECT_EQ(HostErrorText(c.err, c.call), c.text) << c.err;
    }
  }
}

TEST(HostAttributes, ReadsTheAttributeByteWrittenAsHexText) {
  EXPECT_EQ(ParseDosAttribText(std::string_view("0x22\0", 5)), 0x22);
  EXPECT_EQ(ParseDosAttribText("0x2"), 0x02);
  EXPECT_EQ(ParseDosAttribText("0X06"), 0x06);
  EXPECT_EQ(ParseDosAttribText("22"), std::nullopt);
  EXPECT_EQ(ParseDosAttribText("0x"), std::nullopt);
  EXPECT_EQ(ParseDosAttribText(std::string_view("\0\0\4\0", 4)), std::nullopt);
}

}  // namespace
}  // namespace fc
