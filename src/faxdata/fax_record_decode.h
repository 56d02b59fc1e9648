// The layouts of the fax software's records (all little-endian), and
// their decoders, field by field. The fixtures of the tests and tools/
// build the files with the same offsets; one golden test per record
// writes its bytes by hand instead.
#pragma once

#include <cstdint>
#include <string_view>

#include "faxdata/fax_records.h"

namespace fc {

// ZFAX.CFG: the version word, then the fax directory; the whole record is
// read, of the version's size.
inline constexpr uint16_t kConfigVersion300 = 0x0300;
inline constexpr uint16_t kConfigVersion310 = 0x0310;
inline constexpr size_t kConfigSize300 = 1194;
inline constexpr size_t kConfigSize310 = 1268;
inline constexpr size_t kConfigVersionOffset = 0;
inline constexpr size_t kFaxDirectoryOffset = 3;
inline constexpr size_t kFaxDirectoryWidth = 70;
static_assert(kFaxDirectoryOffset + kFaxDirectoryWidth <= kConfigSize300);

// ZFAXIN.LOG: a 16-byte header, then 245-byte records.
inline constexpr size_t kLogHeaderSize = 16;
inline constexpr size_t kLogRecordSize = 245;
// The size from which a log counts as filled; one byte less is the empty
// log. It is one byte short of a header and a whole record: a log of
// exactly this size passes the check, and the read of its record then
// comes up short (run-time error 100).
inline constexpr int64_t kSmallestFilledLog = kLogHeaderSize + kLogRecordSize - 1;
static_assert(kSmallestFilledLog == 260);

// Field offsets of a log record.
namespace log_field {
inline constexpr size_t kYear = 0, kDay = 2, kMonth = 3, kMinute = 4, kHour = 5;
inline constexpr size_t kExt = 6, kType = 8, kStatus = 10;
inline constexpr size_t kFname = 12, kFnameWidth = 129;
inline constexpr size_t kCid = 141, kCidWidth = 20;
inline constexpr size_t kFaxnum = 161, kFaxnumWidth = 50;
inline constexpr size_t kFaxcid = 211, kFaxcidWidth = 20;
inline constexpr size_t kErrLvl = 231, kConnDir = 233, kConnMinutes = 235, kConnSeconds = 236;
inline constexpr size_t kConnSpeed = 237, kConnPage = 239, kConnCode = 241, kConnPageCnt = 243;
static_assert(kFaxcid + kFaxcidWidth == kErrLvl);
static_assert(kConnPageCnt + 2 == kLogRecordSize);
}  // namespace log_field

// Field offsets of the log header; its last four bytes are not read.
namespace log_header_field {
inline constexpr size_t kSignature = 0, kSignatureWidth = 5, kHeaderNumber = 5, kLogVersion = 6,
                        kRecCnt = 10, kUnread = 12;
static_assert(kUnread + 4 == kLogHeaderSize);
}  // namespace log_header_field

// The bytes of one whole ZFAX.CFG record (1194 or 1268 bytes).
FaxConfig DecodeFaxConfig(std::string_view record);
// 16 bytes.
FaxLogHeader DecodeLogHeader(std::string_view bytes);
// 245 bytes.
FaxLogRecord DecodeLogRecord(std::string_view bytes);

// A format version as the console shows it: the high byte, ".", the low
// byte, both in decimal (0x0310 gives 3.16, 0x0300 gives 3.0).
Text VersionText(uint16_t version);

}  // namespace fc
