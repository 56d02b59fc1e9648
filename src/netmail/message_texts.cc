#include "netmail/message_texts.h"

#include "driver/numbers.h"
#include "driver/text.h"
#include "netmail/message_header.h"

namespace fc {
namespace {

constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr const char* kAttributeNames[16] = {"PVT", "CRA", "RCV", "SNT", "FIL", "TRS", "ORP", "K/S",
                                             "LOC", "HLD", "RSV", "FRQ", "RRQ", "RRC", "ARQ", "URQ"};

// The longest list of attribute names.
constexpr size_t kAttributeTextMax = 64;

Text MonthName(uint8_t month) { return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "???"; }

}  // namespace

Text MessageDateText(const DateTime& now) {
  Text text = ZeroFilledNumber(now.day, 2) + " " + MonthName(now.month) + " " +
              ZeroFilledNumber(now.year % 100, 2) + "  " + ZeroFilledNumber(now.hour, 2) + ":" +
              ZeroFilledNumber(now.minute, 2) + ":" + ZeroFilledNumber(now.second, 2);
  return Cut(text, msg::kDateTimeChars);
}

uint32_t PackedTime(const DateTime& now) {
  uint32_t date = (static_cast<uint32_t>(now.year - 1980) & 0x7F) << 9 | (now.month & 0x0Fu) << 5 | (now.day & 0x1Fu);
  uint32_t time = (now.hour & 0x1Fu) << 11 | (now.minute & 0x3Fu) << 5 | ((now.second / 2u) & 0x1Fu);
  return date << 16 | time;
}

Text MsgIdSerial(const DateTime& now) {
  uint32_t packed = PackedTime(now);
  uint32_t year = 1980 + (packed >> 25);
  uint32_t month = (packed >> 21) & 0x0F;
  uint32_t day = (packed >> 16) & 0x1F;
  uint32_t hour = (packed >> 11) & 0x1F;
  uint32_t minute = (packed >> 5) & 0x3F;
  uint32_t second = (packed & 0x1F) * 2;
  auto days = static_cast<uint16_t>(((year - 1980) * 12 + (month - 1)) * 30 + day);
  auto steps = static_cast<uint16_t>((hour * 60 + minute) * 30 + second / 2);
  return HexWord(days) + HexWord(steps);
}

Text AttributeText(uint16_t attributes) {
  Text text;
  for (int bit = 0; bit < 16; ++bit)
    if (attributes & (1u << bit)) text = Cut(text + kAttributeNames[bit] + ",", kAttributeTextMax);
  if (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

}  // namespace fc
