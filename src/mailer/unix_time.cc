#include "mailer/unix_time.h"

#include <array>
#include <string_view>

#include "driver/text.h"

namespace fc {
namespace {

struct ZoneName {
  std::string_view name;
  int8_t hours;
};

// The summer-time names (EST05EDT, ...) get their standard offset: with one
// fixed offset the year round, that is right in winter and one hour off in
// summer, where the offset one hour further west would be wrong in both.
constexpr std::array<ZoneName, 16> kZones{{
    {"EST05", -5},    {"CST06", -6},    {"MST07", -7},    {"PST08", -8},
    {"YST09", -9},    {"AST10", -10},   {"BST11", -11},   {"CET-1", 1},
    {"CET-01", 1},    {"EST-10", 10},   {"WST-8", 8},     {"WST-08", 8},
    {"EST05EDT", -5}, {"CST06CDT", -6}, {"MST07MDT", -7}, {"PST08PDT", -8},
}};

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;
constexpr int64_t kCommonYear = 31536000;
constexpr int64_t kLeapYear = 31622400;

}  // namespace

int8_t TimeZoneHours(std::string_view tz) {
  Text upper = UpperText(tz);
  for (const ZoneName& zone : kZones)
    if (upper == zone.name) return zone.hours;
  return 0;
}

bool IsLeapYear(uint16_t year) { return year % 4 == 0; }

int32_t ToUnixTime(std::string_view tz, uint16_t year, uint16_t month, uint16_t day, uint16_t hour,
                   uint16_t minute, uint16_t second) {
  std::array<int64_t, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  month_days[1] = IsLeapYear(year) ? 29 : 28;

  int64_t t = second + minute * kMinute + hour * kHour;
  t -= TimeZoneHours(tz) * kHour;
  if (day > 1) t += (day - 1) * kDay;
  // The log's month is not range-checked; past December the sum stops.
  for (uint16_t m = 1; m < month && m <= 12; ++m) t += month_days[m - 1] * kDay;
  for (uint16_t y = year; y > 1970;) {
    --y;
    t += IsLeapYear(y) ? kLeapYear : kCommonYear;
  }
  // The stored field is 32 bits wide; beyond 2038 it wraps as it would there.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(t)));
}

}  // namespace fc
