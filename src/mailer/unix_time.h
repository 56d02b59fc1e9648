// The fax's local time as seconds since 1970-01-01 00:00 UTC, for the
// mailer's last-caller record. The zone comes from TZ, looked up whole in a
// fixed table; no summer-time calendar is kept.
#pragma once

#include <cstdint>
#include <string_view>

namespace fc {

// Whole hours east of UTC for the upper-cased TZ value; 0 when it is
// empty (TZ absent) or not one of the known names.
int8_t TimeZoneHours(std::string_view tz);

// Every fourth year, century years included (2000 and 1900 alike).
bool IsLeapYear(uint16_t year);

// Local date and time in the zone of the TZ value `tz` to seconds since
// 1970 UTC, in 32-bit arithmetic.
// Day 0 counts as day 1; months above 12 count all twelve months of the
// year (the first day of the following January); years before 1970 add no
// year lengths.
int32_t ToUnixTime(std::string_view tz, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                   uint16_t minute, uint16_t second);

}  // namespace fc
