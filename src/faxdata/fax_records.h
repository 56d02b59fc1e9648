// The fax software's records as the program keeps them, decoded field by
// field from the bytes of ZFAX.CFG and ZFAXIN.LOG; their layouts are
// beside the decoder (faxdata/fax_record_decode.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_terms.h"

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

}  // namespace fc
