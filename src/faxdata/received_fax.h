// The newest received fax as the run announces it, decoded once from its
// log record and the fax file found for it: the report, both history
// entries and the netmail take it from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "faxdata/fax_records.h"
#include "platform/dos_terms.h"

namespace fc {

// The longest FaxFilePath.
inline constexpr size_t kFaxFilePathMax = 127;
// The longest remote name both history records hold.
inline constexpr size_t kRemoteFaxNameMax = 30;

struct ReceivedFax {
  // The fax file, inside the log directory's INFAX\ as the log names it:
  // D:\Zfax\Infax\Fax00012.Fax (at most kFaxFilePathMax); set when the
  // log record is read, and looked up before the rest is filled in.
  Text FaxFilePath;
  Text FileName;    // the log's name of it, trailing NULs gone, proper case: Fax00012.Fax
  Text RemoteName;  // "Remote Fax [Fax00012.Fax]", as both history files show it (RemoteFaxName)
  Text RemoteId;    // the calling station's ID, trailing NULs gone
  uint16_t year = 0;
  uint8_t month = 0, day = 0, hour = 0, minute = 0;
  uint8_t connect_minutes = 0, connect_seconds = 0;
  uint16_t pages = 0;
  int64_t FaxFileSize = 0;  // the fax file's, from the directory search (2 GiB and more on the host)
  // The log's codes, told by the report through the code tables.
  uint16_t speed = 0, page_format = 0, coding = 0, status = 0;
};

// The log record's bare file name as the program shows it: trailing NULs
// dropped, proper case.
Text FaxFileNameOf(const FaxLogRecord& record);

// The "Remote Fax [Name.Ext]" text of the fax named `file_name`
// (ReceivedFax::FileName), cut to kRemoteFaxNameMax characters.
Text RemoteFaxName(std::string_view file_name);

// The fax file's path: the log directory's INFAX\ and the record's name,
// at most kFaxFilePathMax characters.
Text FaxFilePathOf(const Text& log_directory, const FaxLogRecord& record);

// When the fax came, as the console and the report tell it:
// "07.03.1994, 09:05".
Text ReceivedAtText(const ReceivedFax& fax);

// The fax of the newest record, whose file `file_path` was found with
// `size` bytes.
ReceivedFax DecodeReceivedFax(const FaxLogRecord& record, const Text& file_path, int64_t size);

}  // namespace fc
