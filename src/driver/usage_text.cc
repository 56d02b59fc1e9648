#include "driver/usage_text.h"

#include "platform/console.h"

namespace fc {

void WriteUsageText(Console& console) {
  static const char* const kLines[] = {
      "\xFE FAXCRIER <Path to ZFAX.CFG> [-A<Aka>|-H|-L|-N[<Path>]|-IM|-?]",
      "",
      "\xFE -A<Aka>     Netmail AKA (From/To)\xFD",
      "\xFE -H          Show FAX in the Inbound History",
      "\xFE -L          Show FAX in the LastCaller History",
      "\xFE -N[<Path>]  Create NetMail (in <Path>)\xFD",
      "\xFE -IM         Forces InterMail",
      "",
      "\xFE \xFDUse if you have no FrontDoor / InterMail",
      "",
  };
  constexpr uint8_t kWhite = 15;
  console.SetColor(kWhite);
  for (const char* line : kLines) console.WriteLine(line);
}

}  // namespace fc
