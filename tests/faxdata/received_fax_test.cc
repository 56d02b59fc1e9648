// The received fax as every writer takes it: decoded once from the newest
// log record and the fax file found for it.
#include "faxdata/received_fax.h"

#include <gtest/gtest.h>

#include "fax_files.h"
#include "faxdata/fax_record_decode.h"

namespace fc {
namespace {

TEST(ReceivedFax, IsTheRecordsFieldsWithTheNameAndStationAsTheWritersShowThem) {
  samples::LogRecordSpec spec;
  spec.fname = "sub\\FAX00012.fax";
  spec.faxcid = std::string("  +49 40\0 9", 11);  // trailing NULs go, the rest stays
  spec.page_cnt = 3;
  ReceivedFax fax = DecodeReceivedFax(DecodeLogRecord(samples::EncodeLogRecord(spec)), "D:\\Zfax\\Infax\\X", 48213);
  EXPECT_EQ(fax.FaxFilePath, "D:\\Zfax\\Infax\\X");
  EXPECT_EQ(fax.FileName, "Sub\\Fax00012.Fax");
  EXPECT_EQ(fax.RemoteId, std::string("  +49 40\0 9", 11));
  EXPECT_EQ(fax.FaxFileSize, 48213);
  EXPECT_EQ(fax.pages, 3);
  EXPECT_EQ(fax.year, 1994);
  EXPECT_EQ(fax.month, 3);
  EXPECT_EQ(fax.day, 7);
  EXPECT_EQ(fax.hour, 9);
  EXPECT_EQ(fax.minute, 5);
  EXPECT_EQ(fax.connect_minutes, 1);
  EXPECT_EQ(fax.connect_seconds, 23);
  EXPECT_EQ(fax.speed, 6);
  EXPECT_EQ(fax.status, 0);
}

}  // namespace
}  // namespace fc
