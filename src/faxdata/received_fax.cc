#include "faxdata/received_fax.h"

#include "driver/text.h"

namespace fc {

Text FaxFileNameOf(const FaxLogRecord& record) { return ProperCaseText(TrimRightNuls(record.logbuf_fname)); }

ReceivedFax DecodeReceivedFax(const FaxLogRecord& record, const Text& file_path, int64_t size) {
  ReceivedFax fax;
  fax.FilePath = file_path;
  fax.FileName = FaxFileNameOf(record);
  fax.RemoteId = TrimRightNuls(record.logbuf_faxcid);
  fax.year = record.year;
  fax.month = record.month;
  fax.day = record.day;
  fax.hour = record.hour;
  fax.minute = record.minute;
  fax.connect_minutes = record.conn_minutes;
  fax.connect_seconds = record.conn_seconds;
  fax.pages = record.ConnPageCnt;
  fax.size = size;
  fax.speed = record.ConnSpeed;
  fax.page_format = record.ConnPage;
  fax.coding = record.ConnCode;
  fax.status = record.ErrLvl;
  return fax;
}

}  // namespace fc
