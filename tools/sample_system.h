// A whole DOS system as data: the fax software's directory with its files
// and a FrontDoor system with its setup file, history files and netmail
// folder. The same tree serves `make demo` (written to host directories)
// and the tests (written to the in-memory file system, or to a temporary
// directory for the end-to-end tests).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fax_files.h"

namespace fc {
class MemoryFileSystem;
}

namespace fc::samples {

struct SampleFile {
  std::string bytes;
  uint8_t attributes = 0;  // DOS attribute bits; hidden/system go to user.DOSATTRIB on the host
};

class DosTree {
 public:
  // DOS paths ("D:\\ZFAX\\ZFAX.CFG"), as spelled.
  std::map<std::string, SampleFile> files;
  std::set<std::string> dirs;  // directories that exist even when empty

  void Put(const std::string& dos_path, const std::string& bytes, uint8_t attributes = 0);
  void Dir(const std::string& dos_path);
  void Remove(const std::string& dos_path);

  void WriteTo(MemoryFileSystem& fs) const;
  // Writes drive X: into root/x (lower-case letter) and returns the
  // FAXCRIER_DRIVES value that maps them ("C=/root/c;D=/root/d").
  std::string WriteToHost(const std::string& root) const;
};

// The sample system:
//   D:\ZFAX\ZFAX.CFG (version 0x0310, FaxDirectory "D:\ZFAX"),
//   D:\ZFAX\ZFAXIN.LOG (three faxes, RecCnt 3, newest FAX00012.FAX),
//   D:\ZFAX\INFAX\FAX00010.FAX to FAX00012.FAX,
//   D:\ZFAX\TEMP\ (empty);
//   C:\FD\SETUP.FD (history C:\FD\, netmail C:\FD\NETMAIL\, 2:2448/100,
//   sysop "Joe Sysop"), C:\FD\INBOUND.HIS, C:\FD\LASTCALL.FD,
//   C:\FD\NETMAIL\ with a few messages.
// Run it with FD=C:\FD and the parameter D:\ZFAX.
DosTree StandardSampleSystem();

// The records of the sample log, oldest first; the last is the newest.
std::vector<LogRecordSpec> SampleFaxes();

// The size of the sample's newest fax file, D:\ZFAX\INFAX\FAX00012.FAX.
inline constexpr size_t kSampleFaxSize = 23456;

}  // namespace fc::samples
