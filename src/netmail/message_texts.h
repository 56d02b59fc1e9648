// The texts of the stored-message format: the header's date, the MSGID
// serial and the names of the attribute bits.
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace fc {

struct RunState;

inline constexpr uint16_t kAttrPrivate = 0x0001;
inline constexpr uint16_t kAttrFileAttached = 0x0010;
inline constexpr uint16_t kAttrKillSent = 0x0080;
inline constexpr uint16_t kAttrLocal = 0x0100;

// "07 Mar 94  09:05:30": 19 characters.
Text MessageDateText(RunState& state);

// The clock as a DOS packed date and time (seconds in 2-second steps).
uint32_t CurrentPackedTime(RunState& state);

// 8 upper-case hexadecimal digits from the packed clock: the day count of
// 30-day months since 1980, then the 2-second step of the day.
Text MsgIdSerial(RunState& state);

// The names of the set bits, bit 0 first, separated by ",":
// 0x0191 gives PVT,FIL,K/S,LOC.
Text AttributeText(uint16_t attributes);

}  // namespace fc
