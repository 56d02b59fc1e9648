#include "mailer/unix_time.h"

#include <gtest/gtest.h>

#include <utility>

namespace fc::testing {
namespace {

struct TimeCase {
  const char* tz;  // "": TZ not set
  uint16_t year, month, day, hour, minute;
  int32_t expected;
};

TEST(UnixTime, LocalTimesGiveTheSecondsSince1970InTheZoneOfTz) {
  const TimeCase cases[] = {
      {"CET-1", 1994, 6, 15, 12, 30, 771679800},
      {"", 2000, 3, 1, 0, 0, 951868800},  // 2000 is a leap year
      {"EST05", 1995, 1, 1, 0, 0, 788936400},
      {"", 1996, 2, 29, 23, 59, 825638340},
      {"EST-10", 1970, 1, 1, 10, 0, 0},
      {"", 1970, 1, 1, 0, 0, 0},
      {"cet-1", 1994, 6, 15, 12, 30, 771679800},  // upper-cased before the look-up
      {"EST5", 1995, 1, 1, 0, 0, 788918400},      // no exact match: taken as UTC
      {"CET-1CEST", 1994, 6, 15, 12, 30, 771683400},
      {"CET-1 ", 1994, 6, 15, 12, 30, 771683400},
      {"", 1994, 6, 15, 12, 30, 771683400},
      // Before 1970 only the part within the year counts: 1969-02-01 01:00.
      {"", 1969, 2, 1, 1, 0, 31 * 86400 + 3600},
      {"PST08", 1970, 1, 1, 0, 0, 8 * 3600},
      // Day 0 counts like day 1.
      {"", 1994, 6, 0, 0, 0, 770428800},
      // Past December the months stop: month 13 is the next 1 January.
      {"", 1994, 13, 1, 0, 0, 788918400},
      {"", 1994, 200, 1, 0, 0, 788918400},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(ToUnixTime(c.tz, c.year, c.month, c.day, c.hour, c.minute, 0), c.expected)
        << (*c.tz ? c.tz : "(no TZ)") << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour
        << ":" << c.minute;
  }
}

TEST(UnixTime, ZoneNamesGiveTheirHoursAndSummerTimeNamesTheirStandardHours) {
  const std::pair<const char*, int> zones[] = {
      {"EST05", -5},    {"CST06", -6},    {"MST07", -7},    {"PST08", -8},  {"YST09", -9},
      {"AST10", -10},   {"BST11", -11},   {"CET-1", 1},     {"CET-01", 1},  {"EST-10", 10},
      {"WST-8", 8},     {"WST-08", 8},    {"EST05EDT", -5}, {"CST06CDT", -6}, {"MST07MDT", -7},
      {"PST08PDT", -8}, {"GMT0", 0},      {"CET", 0},       {" CET-1", 0},
  };
  for (auto [tz, hours] : zones) EXPECT_EQ(TimeZoneHours(tz), hours) << tz;
}

TEST(LeapYear, EveryFourthYearIsALeapYearCenturiesIncluded) {
  EXPECT_TRUE(IsLeapYear(1996));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(1995));
  EXPECT_FALSE(IsLeapYear(1970));
}

}  // namespace
}  // namespace fc::testing
