#include "netmail/announced_in_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "netmail/fax_report.h"
#include "netmail/message_header.h"

namespace fc {
namespace {

ReceivedFax TheFax() {
  ReceivedFax fax;
  fax.FaxFilePath = "D:\\ZFAX\\INFAX\\FAX00012.FAX";
  fax.FileName = "Fax00012.Fax";
  fax.RemoteName = "Remote Fax [Fax00012.Fax]";
  fax.RemoteId = "+49 40 1234567";
  fax.year = 1994;
  fax.month = 3;
  fax.day = 7;
  fax.hour = 9;
  fax.minute = 5;
  fax.pages = 2;
  fax.FaxFileSize = 23456;
  return fax;
}

// A message as the writer writes it, spelled out here: the header's
// names and subject, control lines, the report's lines ended by CR, 13 0.
std::string MessageOf(const ReceivedFax& fax, const std::string& from = "FaxCrier") {
  std::string m(kMessageHeaderSize, '\0');
  m.replace(0, from.size(), from);
  m.replace(36, 9, "Joe Sysop");
  m.replace(72, fax.FaxFilePath.size(), fax.FaxFilePath);
  m += "\x01INTL 2:2448/100 2:2448/100\r\x01MSGID: 2:2448/100 13F33FED\r\x01PID: FaxCrier 0.55P\xE1\r\x01" "FLAGS FAX\r";
  std::string report = ReportText(fax);
  for (size_t at; (at = report.find("\r\n")) != std::string::npos;) report.erase(at + 1, 1);
  return m + report + std::string("\r\0", 2);
}

// The netmail of the fax is told by its sender, subject and text: the
// report names the station, the date and minute, the pages and the size,
// so a later fax under the same name in the same minute is another one.
TEST(NetmailOfFax, IsTheMessageThisProgramWroteForTheFaxAndNoOther) {
  const ReceivedFax fax = TheFax();
  EXPECT_TRUE(IsNetmailOfFax(MessageOf(fax), fax));
  EXPECT_TRUE(IsNetmailOfFax(MessageOf(fax).substr(0, MessageOf(fax).size() - 2), fax));  // the 13 0 cut off
  const std::function<void(ReceivedFax&)> others[] = {
      [](ReceivedFax& f) { f.minute = 6; },
      [](ReceivedFax& f) { f.day = 8; },
      [](ReceivedFax& f) { f.RemoteId = "+49 40 7654321"; },
      [](ReceivedFax& f) { f.FaxFileSize = 23457; },
      [](ReceivedFax& f) { f.pages = 3; },
      [](ReceivedFax& f) { f.FaxFilePath = "D:\\ZFAX2\\INFAX\\FAX00012.FAX"; },
  };
  for (const auto& change : others) {
    ReceivedFax other = fax;
    change(other);
    EXPECT_FALSE(IsNetmailOfFax(MessageOf(other), fax)) << other.FaxFilePath << " " << other.RemoteId;
  }
  EXPECT_FALSE(IsNetmailOfFax(MessageOf(fax, "Joe Sysop"), fax));
  EXPECT_FALSE(IsNetmailOfFax(MessageOf(fax).substr(0, kMessageHeaderSize - 1), fax));
  EXPECT_FALSE(IsNetmailOfFax("", fax));
}

}  // namespace
}  // namespace fc
