// The texts of the stored-message format: the header's date, the MSGID
// serial and the names of the attribute bits.
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"
#include "platform/system.h"

namespace fc {

inline constexpr uint16_t kAttrPrivate = 0x0001;
inline constexpr uint16_t kAttrFileAttached = 0x0010;
inline constexpr uint16_t kAttrKillSent = 0x0080;
inline constexpr uint16_t kAttrLocal = 0x0100;

// The clock's time `now` as "07 Mar 94  09:05:30": 19 characters.
Text MessageDateText(const DateTime& now);

// A time as a DOS packed date and time (seconds in 2-second steps).
uint32_t PackedTime(const DateTime& now);

// 8 upper-case hexadecimal digits from the packed time: the day count of
// 30-day months since 1980, then the 2-second step of the day.
Text MsgIdSerial(const DateTime& now);

// The names of the set bits, bit 0 first, separated by ",":
// 0x0191 gives PVT,FIL,K/S,LOC.
Text AttributeText(uint16_t attributes);

}  // namespace fc
