#include "sample_system.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mailer_files.h"
#include "netmail/message_header.h"
#include "platform/dos_terms.h"
#include "platform/memory/file_system.h"
#include "support/byte_codec.h"

namespace fc::samples {
namespace {

namespace fs = std::filesystem;

// "D:\ZFAX\ZFAX.CFG" under root: root/d/ZFAX/ZFAX.CFG.
std::string HostPath(const std::string& root, const std::string& dos_path) {
  std::string out = root + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(dos_path.at(0))));
  for (size_t i = 2; i < dos_path.size(); ++i) out += dos_path[i] == '\\' ? '/' : dos_path[i];
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

char DriveOf(const std::string& dos_path) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path.at(0))));
}

// Hidden and system bits live in user.DOSATTRIB, as DOS emulators keep
// them; a file system without user xattrs simply keeps the file plain.
void SetHostAttributes(const std::string& path, uint8_t attributes) {
  if (attributes & (dos::kAttrHidden | dos::kAttrSystem)) {
    char value[8];
    std::snprintf(value, sizeof value, "0x%02x", attributes);
    setxattr(path.c_str(), "user.DOSATTRIB", value, std::char_traits<char>::length(value), 0);
  }
  if (attributes & dos::kAttrReadOnly) chmod(path.c_str(), 0444);
}

// Bytes that look like a received fax: a short header, then image data.
std::string FaxFileBytes(size_t size, uint8_t seed) {
  std::string b = "ZyXEL\x02";
  b.resize(size < b.size() ? b.size() : size);
  for (size_t i = 6; i < b.size(); ++i) b[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  b.resize(size);
  return b;
}

// A stored message as a mailer leaves it: the 190-byte header, the text
// with CR line ends, a final NUL.
std::string StoredMessage(const std::string& from, const std::string& to, const std::string& subject,
                          const std::string& date, const std::string& text) {
  std::string b(kMessageHeaderSize, '\0');
  PutChars(b, msg::kFromUserName, from, 35);
  PutChars(b, msg::kToUserName, to, 35);
  PutChars(b, msg::kSubject, subject, 71);
  PutChars(b, msg::kDateTime, date, 19);
  PutU16(b, msg::kDestNode, 100);
  PutU16(b, msg::kOrigNode, 1);
  PutU16(b, msg::kOrigNet, 2448);
  PutU16(b, msg::kDestNet, 2448);
  PutU16(b, msg::kDestZone, 2);
  PutU16(b, msg::kOrigZone, 2);
  PutU16(b, msg::kAttribute, 0x0101);
  return b + text + '\0';
}

}  // namespace

void DosTree::Put(const std::string& dos_path, const std::string& bytes, uint8_t attributes) {
  files[dos_path] = SampleFile{bytes, attributes};
}

void DosTree::Dir(const std::string& dos_path) { dirs.insert(dos_path); }

void DosTree::Remove(const std::string& dos_path) {
  files.erase(dos_path);
  dirs.erase(dos_path);
}

void DosTree::WriteTo(MemoryFileSystem& mem) const {
  for (const std::string& dir : dirs) mem.AddDir(dir);
  for (const auto& [path, file] : files) mem.AddFile(path, file.bytes, file.attributes);
}

std::string DosTree::WriteToHost(const std::string& root) const {
  std::set<char> drives;
  for (const std::string& dir : dirs) {
    drives.insert(DriveOf(dir));
    fs::create_directories(HostPath(root, dir));
  }
  for (const auto& [path, file] : files) {
    drives.insert(DriveOf(path));
    std::string host = HostPath(root, path);
    fs::create_directories(fs::path(host).parent_path());
    std::ofstream(host, std::ios::binary | std::ios::trunc) << file.bytes;
    SetHostAttributes(host, file.attributes);
  }
  std::string map;
  for (char drive : drives) {
    if (!map.empty()) map += ";";
    map += std::string(1, drive) + "=" + HostPath(root, std::string(1, drive) + ":");
  }
  return map;
}

std::vector<LogRecordSpec> SampleFaxes() {
  LogRecordSpec first;
  first.day = 5;
  first.hour = 14;
  first.minute = 41;
  first.fname = "FAX00010.FAX";
  first.faxcid = "+49 30 8765432";
  first.page_cnt = 1;
  first.conn_minutes = 0;
  first.conn_seconds = 48;
  first.conn_speed = 4;

  LogRecordSpec second;
  second.day = 6;
  second.hour = 22;
  second.minute = 3;
  second.fname = "FAX00011.FAX";
  second.faxcid = "  ACME GmbH";
  second.page_cnt = 3;
  second.conn_code = 2;
  second.err_lvl = 36;

  LogRecordSpec newest;  // the defaults: 07.03.1994, 09:05, two pages
  newest.fname = "FAX00012.FAX";
  return {first, second, newest};
}

DosTree StandardSampleSystem() {
  DosTree tree;
  tree.Put("D:\\ZFAX\\ZFAX.CFG", BuildFaxConfig(0x0310, "D:\\ZFAX"));
  tree.Put("D:\\ZFAX\\ZFAXIN.LOG", BuildFaxLog(SampleFaxes()));
  tree.Put("D:\\ZFAX\\INFAX\\FAX00010.FAX", FaxFileBytes(11111, 10));
  tree.Put("D:\\ZFAX\\INFAX\\FAX00011.FAX", FaxFileBytes(17777, 11));
  tree.Put("D:\\ZFAX\\INFAX\\FAX00012.FAX", FaxFileBytes(kSampleFaxSize, 12));
  tree.Dir("D:\\ZFAX\\TEMP");

  SetupFields setup;
  setup.history_path = "C:\\FD\\";
  setup.netmail_path = "C:\\FD\\NETMAIL\\";
  setup.main_address = FidoAddress{2, 2448, 100, 0};
  setup.sysop_name = "Joe Sysop";
  tree.Put("C:\\FD\\SETUP.FD", BuildSetupFile(setup));
  tree.Put("C:\\FD\\INBOUND.HIS", "");
  tree.Put("C:\\FD\\LASTCALL.FD", BuildLastCallerFile());
  tree.Put("C:\\FD\\NETMAIL\\1.MSG",
           StoredMessage("Hub Coordinator", "Joe Sysop", "Welcome to 2:2448", "01 Mar 94  10:12:00",
                         "Hello Joe,\rwelcome to the net.\r"));
  tree.Put("C:\\FD\\NETMAIL\\2.MSG",
           StoredMessage("Joe Sysop", "Hub Coordinator", "Re: Welcome to 2:2448", "01 Mar 94  18:40:00",
                         "Thanks, all up and running.\r"));
  tree.Put("C:\\FD\\NETMAIL\\17.MSG",
           StoredMessage("Areafix", "Joe Sysop", "Your areas", "06 Mar 94  03:00:00",
                         "You are linked to FAX.SUPPORT.\r"));
  return tree;
}

}  // namespace fc::samples
