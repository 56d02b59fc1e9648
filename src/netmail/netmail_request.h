// One netmail to be written: filled by the composition, read by the writer.
#pragma once

#include <cstdint>

#include "netmail/fido_address.h"
#include "platform/file_system.h"

namespace fc {

// The longest report file name; a longer one is never made.
inline constexpr size_t kReportFileNameMax = 79;

struct NetmailRequest {
  uint16_t Attributes = 0;
  Text ToName;    // at most 35 (msg::kUserNameChars)
  Text FromName;  // at most 35
  FidoAddress DestAddress;
  FidoAddress OrigAddress;
  Text Subject;          // the fax file path
  Text MessageFileName;  // bare name, number and ".MSG"
  Text NetmailFolder;    // as given; may lack the trailing backslash
  Text ReportFileName;   // at most kReportFileNameMax; the report text, the message's body
  FileHandle ReportFile = kNoHandle;   // open for reading; its writer closes it
  // The message is written under a work name in the folder and gets
  // its N.MSG name only when it is complete.
  int32_t MessageNumber = 0;  // 1 to 32767 once placed
  Text WorkFilePath;  // folder + the work name
  FileHandle MessageFile = kNoHandle;  // WorkFilePath, open for writing
};

}  // namespace fc
