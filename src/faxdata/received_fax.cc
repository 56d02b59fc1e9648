#include "faxdata/received_fax.h"

#include "driver/numbers.h"
#include "driver/text.h"

namespace fc {

Text FaxFileNameOf(const FaxLogRecord& record) { return ProperCaseText(TrimRightNuls(record.logbuf_fname)); }

Text RemoteFaxName(std::string_view file_name) {
  return Cut("Remote Fax [" + Text(file_name) + "]", kRemoteFaxNameMax);
}

// logbuf_fname is a bare name: whatever it holds is appended as it is.
// Proper case starts anew behind a backslash, so the path's name is the
// name as every writer shows it.
Text FaxFilePathOf(const Text& log_directory, const FaxLogRecord& record) {
  return Cut(ProperCaseText(log_directory + "INFAX\\") + FaxFileNameOf(record), kFaxFilePathMax);
}

// Built by appending: each concatenation of temporaries costs the DOS
// program code.
Text ReceivedAtText(const ReceivedFax& fax) {
  Text text;
  for (uint16_t part : {fax.day, fax.month}) {
    text += TwoDigits(part);
    text += '.';
  }
  text += NumberText(fax.year);
  text += ", ";
  text += TwoDigits(fax.hour);
  text += ':';
  text += TwoDigits(fax.minute);
  return text;
}

ReceivedFax DecodeReceivedFax(const FaxLogRecord& record, const Text& file_path, int64_t size) {
  ReceivedFax fax;
  fax.FaxFilePath = file_path;
  fax.FileName = FaxFileNameOf(record);
  fax.RemoteName = RemoteFaxName(fax.FileName);
  fax.RemoteId = TrimRightNuls(record.logbuf_faxcid);
  fax.year = record.year;
  fax.month = record.month;
  fax.day = record.day;
  fax.hour = record.hour;
  fax.minute = record.minute;
  fax.connect_minutes = record.conn_minutes;
  fax.connect_seconds = record.conn_seconds;
  fax.pages = record.ConnPageCnt;
  fax.FaxFileSize = size;
  fax.speed = record.ConnSpeed;
  fax.page_format = record.ConnPage;
  fax.coding = record.ConnCode;
  fax.status = record.ErrLvl;
  return fax;
}

}  // namespace fc
