#include "faxdata/empty_log_notice.h"

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"

namespace fc {
namespace {

constexpr uint8_t kBlinkingLightRed = 140;
constexpr uint8_t kLightGreen = 10;
constexpr uint8_t kWhite = 15;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kLightGrey = 7;

}  // namespace

void ShowEmptyLogNotice(Console& con) {
  con.SetColor(kBlinkingLightRed);
  con.WriteLine("\xFE The FAX-Log is emty, you must recive a FAX first !");
  con.SetColor(kLightGreen);
  con.WriteLine("");
  con.WriteLine("\xFA :EXEFAX.BAT   (Example Batch file for FD \xF2 v2.11)");
  con.SetColor(kWhite);
  con.WriteLine("\xFA D:");
  con.WriteLine("\xFA CD \\ZFAX");
  con.WriteLine("\xFA ZFAX rf /C:%3");
  con.WriteLine("\xFA D:\\FD\\BIN\\FAXCRIER D:\\ZFAX -H -L -N");
  con.WriteLine("");
  con.SetColor(kYellow);
  con.WriteLine("\xFE When this does not work, add a Delay befor ZFAX");
  con.SetColor(kLightGrey);
  EndRun(exit_code::kLogEmpty);
}

}  // namespace fc
