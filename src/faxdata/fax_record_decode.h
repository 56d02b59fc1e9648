// Decodes the fax software's records from their bytes, field by field.
#pragma once

#include <cstdint>
#include <string_view>

#include "faxdata/fax_records.h"

namespace fc {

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
