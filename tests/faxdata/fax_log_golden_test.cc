// One log written byte by byte at the offsets the fax software uses,
// without any of the program's own offset constants, so that a wrong
// constant in the reader cannot hide behind the same constant in a fixture.
#include <gtest/gtest.h>

#include <string>

#include "driver/run_state.h"
#include "faxdata/fax_log.h"
#include "platform/memory/platform.h"
#include "platform/run_end.h"

namespace fc {
namespace {

void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

void PutText(std::string& b, size_t at, const std::string& text) { b.replace(at, text.size(), text); }

// Header: "ZyXEL", header number 7, version 3.16, RecCnt 1; then one record
// of a fax received on 7 March 1994 at 09:05.
std::string GoldenLog() {
  std::string log(16 + 245, '\0');
  PutText(log, 0, "ZyXEL");
  log[5] = 7;
  Put16(log, 6, 0x0310);
  Put16(log, 10, 1);
  const size_t r = 16;
  Put16(log, r + 0, 1994);
  log[r + 2] = 7;   // day
  log[r + 3] = 3;   // month
  log[r + 4] = 5;   // minute
  log[r + 5] = 9;   // hour
  Put16(log, r + 6, 0x0102);
  Put16(log, r + 8, 0x0304);
  Put16(log, r + 10, 0x0506);
  PutText(log, r + 12, "FAX00012.FAX");
  PutText(log, r + 141, "CID-TEXT");
  PutText(log, r + 161, "+49 40 1234567");
  PutText(log, r + 211, "+49 40 7654321");
  Put16(log, r + 231, 0x0030);
  Put16(log, r + 233, 0x0001);
  log[r + 235] = 1;   // connect minutes
  log[r + 236] = 23;  // connect seconds
  Put16(log, r + 237, 4);
  Put16(log, r + 239, 1);
  Put16(log, r + 241, 2);
  Put16(log, r + 243, 3);
  return log;
}

TEST(GoldenLogRecord, EveryFieldIsReadFromItsOwnOffset) {
  MemoryPlatform mem;
  mem.fs.AddFile("D:\\ZFAX\\ZFAXIN.LOG", GoldenLog());
  mem.sys.command_tail = "D:\\ZFAX";
  RunState state(mem.platform());
  state.LogDirectory = "D:\\ZFAX\\";
  state.LogPath = "D:\\ZFAX\\ZFAXIN.LOG";
  ASSERT_EQ(mem.fs.Open("D:\\ZFAX\\ZFAXIN.LOG", dos::kModeReadDenyNone, &state.log_file), dos::kOk);
  ASSERT_NO_THROW(ReadNewestLogRecord(state));

  EXPECT_EQ(state.log_header.Signature, "ZyXEL");
  EXPECT_EQ(state.log_header.HeaderNumber, 7);
  EXPECT_EQ(state.log_header.LogVersion, 0x0310);
  EXPECT_EQ(state.log_header.RecCnt, 1);

  const FaxLogRecord& rec = state.record;
  EXPECT_EQ(rec.year, 1994);
  EXPECT_EQ(rec.day, 7);
  EXPECT_EQ(rec.month, 3);
  EXPECT_EQ(rec.minute, 5);
  EXPECT_EQ(rec.hour, 9);
  EXPECT_EQ(rec.logbuf_ext, 0x0102);
  EXPECT_EQ(rec.logbuf_type, 0x0304);
  EXPECT_EQ(rec.logbuf_status, 0x0506);
  EXPECT_EQ(rec.logbuf_fname, std::string("FAX00012.FAX") + std::string(129 - 12, '\0'));
  EXPECT_EQ(rec.logbuf_cid, std::string("CID-TEXT") + std::string(20 - 8, '\0'));
  EXPECT_EQ(rec.logbuf_faxnum, std::string("+49 40 1234567") + std::string(50 - 14, '\0'));
  EXPECT_EQ(rec.logbuf_faxcid, std::string("+49 40 7654321") + std::string(20 - 14, '\0'));
  EXPECT_EQ(rec.ErrLvl, 0x0030);
  EXPECT_EQ(rec.ConnDir, 1);
  EXPECT_EQ(rec.conn_minutes, 1);
  EXPECT_EQ(rec.conn_seconds, 23);
  EXPECT_EQ(rec.ConnSpeed, 4);
  EXPECT_EQ(rec.ConnPage, 1);
  EXPECT_EQ(rec.ConnCode, 2);
  EXPECT_EQ(rec.ConnPageCnt, 3);
  EXPECT_EQ(state.fax.FaxFilePath, "D:\\Zfax\\Infax\\Fax00012.Fax");
}

}  // namespace
}  // namespace fc
