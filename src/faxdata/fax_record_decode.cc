#include "faxdata/fax_record_decode.h"

#include "driver/numbers.h"
#include "support/byte_codec.h"

namespace fc {

FaxConfig DecodeFaxConfig(std::string_view record) {
  FaxConfig config;
  config.ConfigVersion = GetU16(record, kConfigVersionOffset);
  config.FaxDirectory = GetChars(record, kFaxDirectoryOffset, kFaxDirectoryWidth);
  return config;
}

FaxLogHeader DecodeLogHeader(std::string_view bytes) {
  using namespace log_header_field;
  FaxLogHeader header;
  header.Signature = GetChars(bytes, kSignature, kSignatureWidth);
  header.HeaderNumber = GetU8(bytes, kHeaderNumber);
  header.LogVersion = GetU16(bytes, kLogVersion);
  header.RecCnt = GetU16(bytes, kRecCnt);
  return header;
}

FaxLogRecord DecodeLogRecord(std::string_view bytes) {
  using namespace log_field;
  FaxLogRecord r;
  r.year = GetU16(bytes, kYear);
  r.day = GetU8(bytes, kDay);
  r.month = GetU8(bytes, kMonth);
  r.minute = GetU8(bytes, kMinute);
  r.hour = GetU8(bytes, kHour);
  r.logbuf_ext = GetU16(bytes, kExt);
  r.logbuf_type = GetU16(bytes, kType);
  r.logbuf_status = GetU16(bytes, kStatus);
  r.logbuf_fname = GetChars(bytes, kFname, kFnameWidth);
  r.logbuf_cid = GetChars(bytes, kCid, kCidWidth);
  r.logbuf_faxnum = GetChars(bytes, kFaxnum, kFaxnumWidth);
  r.logbuf_faxcid = GetChars(bytes, kFaxcid, kFaxcidWidth);
  r.ErrLvl = GetU16(bytes, kErrLvl);
  r.ConnDir = GetU16(bytes, kConnDir);
  r.conn_minutes = GetU8(bytes, kConnMinutes);
  r.conn_seconds = GetU8(bytes, kConnSeconds);
  r.ConnSpeed = GetU16(bytes, kConnSpeed);
  r.ConnPage = GetU16(bytes, kConnPage);
  r.ConnCode = GetU16(bytes, kConnCode);
  r.ConnPageCnt = GetU16(bytes, kConnPageCnt);
  return r;
}

Text VersionText(uint16_t version) { return NumberText(version >> 8) + "." + NumberText(version & 0xFF); }

}  // namespace fc
