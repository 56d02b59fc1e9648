#include "fax_files.h"

#include "faxdata/fax_record_decode.h"
#include "support/byte_codec.h"

namespace fc::samples {

// Records start as NULs, so a character field is its text and NUL padding.

std::string EncodeLogRecord(const LogRecordSpec& s) {
  using namespace log_field;
  std::string b(kLogRecordSize, '\0');
  PutU16(b, kYear, s.year);
  PutU8(b, kDay, s.day);
  PutU8(b, kMonth, s.month);
  PutU8(b, kMinute, s.minute);
  PutU8(b, kHour, s.hour);
  PutU16(b, kExt, s.ext);
  PutU16(b, kType, s.type);
  PutU16(b, kStatus, s.status);
  PutChars(b, kFname, s.fname, kFnameWidth);
  PutChars(b, kCid, s.cid, kCidWidth);
  PutChars(b, kFaxnum, s.faxnum, kFaxnumWidth);
  PutChars(b, kFaxcid, s.faxcid, kFaxcidWidth);
  PutU16(b, kErrLvl, s.err_lvl);
  PutU16(b, kConnDir, s.conn_dir);
  PutU8(b, kConnMinutes, s.conn_minutes);
  PutU8(b, kConnSeconds, s.conn_seconds);
  PutU16(b, kConnSpeed, s.conn_speed);
  PutU16(b, kConnPage, s.conn_page);
  PutU16(b, kConnCode, s.conn_code);
  PutU16(b, kConnPageCnt, s.page_cnt);
  return b;
}

std::string BuildFaxLog(const std::vector<LogRecordSpec>& records, std::optional<uint16_t> rec_cnt,
                        uint16_t version, const std::string& signature, uint8_t header_number) {
  using namespace log_header_field;
  std::string b(kLogHeaderSize, '\0');
  PutChars(b, kSignature, signature, kSignatureWidth);
  PutU8(b, kHeaderNumber, header_number);
  PutU16(b, kLogVersion, version);
  PutU16(b, kRecCnt, rec_cnt.value_or(static_cast<uint16_t>(records.size())));
  for (const LogRecordSpec& r : records) b += EncodeLogRecord(r);
  return b;
}

std::string BuildFaxConfig(uint16_t version, const std::string& fax_dir, std::optional<size_t> size) {
  size_t full = version == kConfigVersion300 ? kConfigSize300 : kConfigSize310;
  std::string b(full, '\x5A');
  PutU16(b, kConfigVersionOffset, version);
  b.replace(kFaxDirectoryOffset, kFaxDirectoryWidth, kFaxDirectoryWidth, '\0');
  PutChars(b, kFaxDirectoryOffset, fax_dir, kFaxDirectoryWidth);
  b.resize(size.value_or(full), '\x5A');
  return b;
}

}  // namespace fc::samples
