#include "faxdata/log_dump.h"

#include "driver/numbers.h"
#include "driver/text.h"
#include "faxdata/code_tables.h"
#include "faxdata/fax_record_decode.h"
#include "platform/console.h"

namespace fc {

void ShowLogHeader(Console& con, const FaxLogHeader& header) {
  con.WriteLine("\xFE Header Number:    " + NumberText(header.HeaderNumber));
  con.WriteLine("\xFE ZFAX Log-Version: " + header.Signature + " " + VersionText(header.LogVersion));
  con.WriteLine("\xFE      max RecCnt:  " + NumberText(header.RecCnt));
}

void ShowLogRecord(Console& con, const FaxLogRecord& r) {
  con.WriteLine("\xFE logbuf_date   " + NumberText(r.day) + "." + TwoDigits(r.month) + "." + NumberText(r.year));
  con.WriteLine("\xFE logbuf_time   " + TwoDigits(r.hour) + ":" + TwoDigits(r.minute));
  con.WriteLine("\xFE logbuf_ext    " + NumberText(r.logbuf_ext));
  con.WriteLine("\xFE logbuf_type   " + NumberText(r.logbuf_type));
  con.WriteLine("\xFE logbuf_status " + NumberText(r.logbuf_status));
  con.WriteLine("\xFE logbuf_fname  " + TrimRightNuls(r.logbuf_fname));
  con.WriteLine("\xFE logbuf_cid    " + r.logbuf_cid);
  con.WriteLine("\xFE logbuf_faxnum " + r.logbuf_faxnum);
  con.WriteLine("\xFE logbuf_faxcid " + TrimRightNuls(r.logbuf_faxcid));
  con.WriteLine("\xFE ErrLvl        " + StatusText(r.ErrLvl));
  con.WriteLine("\xFE ConnDir       " + NumberText(r.ConnDir));
  con.WriteLine("\xFE ConnMin       " + TwoDigits(r.conn_minutes) + ":" + TwoDigits(r.conn_seconds));
  con.WriteLine("\xFE ConnSpeed     " + SpeedText(r.ConnSpeed));
  con.WriteLine("\xFE ConnPage      " + PageFormatText(r.ConnPage));
  con.WriteLine("\xFE ConnCode      " + CodingSchemeText(r.ConnCode));
  con.WriteLine("\xFE ConnPageCnt   " + NumberText(r.ConnPageCnt));
}

}  // namespace fc
