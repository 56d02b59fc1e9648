// Builders of the fax software's files for the sample system and the
// tests: ZFAXIN.LOG records and whole logs, and ZFAX.CFG.
//
//   BuildFaxLog({{}, {}, {}}, 2)        // three records, RecCnt 2
//   BuildFaxConfig(0x0310, "D:\\ZFAX", 1267)  // one byte short
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fc::samples {

// One received fax as ZFAX logs it. Character fields are written as given
// (an inner NUL stays) and padded with NULs to their width.
struct LogRecordSpec {
  uint16_t year = 1994;
  uint8_t day = 7, month = 3;
  uint8_t hour = 9, minute = 5;
  uint16_t ext = 0, type = 1, status = 0;
  std::string fname = "FAX00012.FAX";
  std::string cid = "";
  std::string faxnum = "";
  std::string faxcid = "+49 40 1234567";
  uint16_t err_lvl = 0;
  uint16_t conn_dir = 1;
  uint8_t conn_minutes = 1, conn_seconds = 23;
  uint16_t conn_speed = 6;  // 14400
  uint16_t conn_page = 0;   // A4
  uint16_t conn_code = 0;   // 1-D (MH), Normal
  uint16_t page_cnt = 2;
};

// The 245 bytes of one record.
std::string EncodeLogRecord(const LogRecordSpec& record);

// A 16-byte header and the records. RecCnt is the number of records
// unless `rec_cnt` says otherwise; `signature` is written as its first
// five bytes (NUL-padded).
std::string BuildFaxLog(const std::vector<LogRecordSpec>& records, std::optional<uint16_t> rec_cnt = std::nullopt,
                        uint16_t version = 0x0310, const std::string& signature = "ZyXEL",
                        uint8_t header_number = 1);

// A ZFAX.CFG of its version's size (1194 bytes for 0x0300, 1268 for any
// other) unless `size` says otherwise (cut or padded). The directory field
// (70 bytes at offset 3) holds `fax_dir` NUL-padded; the bytes the program
// does not read hold a non-zero filler.
std::string BuildFaxConfig(uint16_t version = 0x0310, const std::string& fax_dir = "D:\\ZFAX",
                           std::optional<size_t> size = std::nullopt);

}  // namespace fc::samples
