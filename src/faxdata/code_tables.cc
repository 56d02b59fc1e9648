#include "faxdata/code_tables.h"

#include "driver/numbers.h"

namespace fc {
namespace {

struct ErrLvlEntry {
  uint16_t code;
  std::string_view text;
};

constexpr ErrLvlEntry kErrLvlTexts[] = {
    {0, "OK"},
    {1, "Invalid DOS fuction"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "No handle available"},
    {5, "Access denied by DOS"},
    {6, "Invalid handle"},
    {7, "Disk Full"},
    {16, "Printer error"},
    {17, "No graph font"},
    {18, "No ZFax font"},
    {32, "DCD drop while sending"},
    {33, "Not a ZyXEL Modem"},
    {34, "Busy"},
    {35, "No Response from COM Port"},
    {36, "No Carrier"},
    {37, "No Dial Tone"},
    {38, "No Answer"},
    {39, "No Response"},
    {40, "Fail to send Fax"},
    {48, "User Abort"},
    {64, "Critical Error on Disk"},
    {80, "Argument Error"},
};

constexpr std::array<std::string_view, kHighestErrLvlWithText + 1> BuildErrLvlTexts() {
  std::array<std::string_view, kHighestErrLvlWithText + 1> texts{};
  for (const ErrLvlEntry& e : kErrLvlTexts) texts[e.code] = e.text;
  return texts;
}

Text UnknownCode(uint16_t value) { return "Unknown (" + NumberText(value) + ")"; }

}  // namespace

const std::array<std::string_view, kHighestErrLvlWithText + 1> ErrLvlTexts = BuildErrLvlTexts();

std::string_view ErrLvlText(uint16_t err_lvl) {
  if (err_lvl > kHighestErrLvlWithText) return {};
  return ErrLvlTexts[err_lvl];
}

Text SpeedText(uint16_t conn_speed) {
  if (conn_speed >= SpeedTable.size()) return UnknownCode(conn_speed);
  return NumberText(SpeedTable[conn_speed]);
}

Text PageFormatText(uint16_t conn_page) {
  if (conn_page >= PageFormatTexts.size()) return UnknownCode(conn_page);
  return Text(PageFormatTexts[conn_page]);
}

Text CodingSchemeText(uint16_t conn_code) {
  if (conn_code >= CodingSchemeTexts.size()) return UnknownCode(conn_code);
  return Text(CodingSchemeTexts[conn_code]);
}

Text StatusText(uint16_t err_lvl) {
  Text out = HexByte(static_cast<uint8_t>(err_lvl & 0xFF)) + "h";
  if (err_lvl <= kHighestErrLvlWithText) out += " - " + Text(ErrLvlText(err_lvl));
  return out;
}

}  // namespace fc
