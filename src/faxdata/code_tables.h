// The fax software's code tables: connection speed, page format, coding
// scheme and result code of a log record, as the dump and the report show
// them. The accessors never read outside a table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos_terms.h"

namespace fc {

inline constexpr std::array<int32_t, 7> SpeedTable = {1200, 2400, 4800, 7200, 9600, 12000, 14400};

inline constexpr std::array<std::string_view, 3> PageFormatTexts = {"A4", "B4", "A3"};

// ITU-T T.4 codings (modified Huffman, modified READ) at normal and high
// vertical resolution.
inline constexpr std::array<std::string_view, 4> CodingSchemeTexts = {
    "1-D (MH), Normal", "1-D (MH), High", "2-D (MR), Normal", "2-D (MR), High"};

// ErrLvl 0 to 80; the codes without a text are empty.
inline constexpr uint16_t kHighestErrLvlWithText = 80;
extern const std::array<std::string_view, kHighestErrLvlWithText + 1> ErrLvlTexts;
// The entry of ErrLvlTexts; empty above 80.
std::string_view ErrLvlText(uint16_t err_lvl);

// A value outside its table shows as "Unknown (<value>)", so that a record
// of a newer fax software never reads past a table and never passes for a
// real speed or format.
Text SpeedText(uint16_t conn_speed);  // the speed in decimal, e.g. "14400"
Text PageFormatText(uint16_t conn_page);
Text CodingSchemeText(uint16_t conn_code);

// HexByte of the low byte and "h"; for ErrLvl up to 80 then " - " and the
// text (which may be empty): 0 gives "00h - OK", 300 gives "2Ch".
Text StatusText(uint16_t err_lvl);

}  // namespace fc
