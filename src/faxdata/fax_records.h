// The fax software's records as the program keeps them: decoded field by
// field from the bytes of ZFAX.CFG and ZFAXIN.LOG (all little-endian).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos.h"

namespace fc {

// ZFAX.CFG: the whole record is read; only the version and the directory
// field are kept.
struct FaxConfig {
  uint16_t ConfigVersion = 0;   // 0x0300 (1194 bytes) or 0x0310 (1268 bytes)
  std::string FaxDirectory;     // the 70-byte field at offset 3, untrimmed
};

// ZFAXIN.LOG header, 16 bytes at offset 0.
struct FaxLogHeader {
  std::string Signature;  // 5 bytes, must be "ZyXEL"
  uint8_t HeaderNumber = 0;
  uint16_t LogVersion = 0;
  uint16_t RecCnt = 0;
};

// One 245-byte ZFAXIN.LOG record. Character fields keep their full width
// (NUL padding included); callers apply TrimRightNuls.
struct FaxLogRecord {
  uint16_t year = 0;
  uint8_t day = 0, month = 0;
  uint8_t minute = 0, hour = 0;
  uint16_t logbuf_ext = 0, logbuf_type = 0, logbuf_status = 0;
  std::string logbuf_fname;   // 129 bytes
  std::string logbuf_cid;     // 20 bytes
  std::string logbuf_faxnum;  // 50 bytes
  std::string logbuf_faxcid;  // 20 bytes
  uint16_t ErrLvl = 0, ConnDir = 0;
  uint8_t conn_minutes = 0, conn_seconds = 0;  // ConnMin
  uint16_t ConnSpeed = 0, ConnPage = 0, ConnCode = 0, ConnPageCnt = 0;
};

inline constexpr size_t kLogHeaderSize = 16;
inline constexpr size_t kLogRecordSize = 245;
// The smallest log that holds a header and one record; one byte less is
// the empty log.
inline constexpr int64_t kSmallestFilledLog = 260;

inline constexpr uint16_t kConfigVersion300 = 0x0300;
inline constexpr uint16_t kConfigVersion310 = 0x0310;
inline constexpr size_t kConfigSize300 = 1194;
inline constexpr size_t kConfigSize310 = 1268;
inline constexpr size_t kFaxDirectoryOffset = 3;
inline constexpr size_t kFaxDirectoryWidth = 70;

// Field offsets of a log record, shared by the reader and the fixtures.
namespace log_field {
inline constexpr size_t kYear = 0, kDay = 2, kMonth = 3, kMinute = 4, kHour = 5;
inline constexpr size_t kExt = 6, kType = 8, kStatus = 10;
inline constexpr size_t kFname = 12, kFnameWidth = 129;
inline constexpr size_t kCid = 141, kCidWidth = 20;
inline constexpr size_t kFaxnum = 161, kFaxnumWidth = 50;
inline constexpr size_t kFaxcid = 211, kFaxcidWidth = 20;
inline constexpr size_t kErrLvl = 231, kConnDir = 233, kConnMinutes = 235, kConnSeconds = 236;
inline constexpr size_t kConnSpeed = 237, kConnPage = 239, kConnCode = 241, kConnPageCnt = 243;
}  // namespace log_field

// Field offsets of the log header.
namespace log_header_field {
inline constexpr size_t kSignature = 0, kSignatureWidth = 5, kHeaderNumber = 5, kLogVersion = 6,
                        kRecCnt = 10;
}  // namespace log_header_field

}  // namespace fc
