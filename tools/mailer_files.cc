#include "mailer_files.h"

#include <algorithm>

#include "support/byte_codec.h"

namespace fc::samples {
namespace {

// Where FaxCrier looks in SETUP.FD / FD.SYS.
constexpr size_t kHistoryPathAt = 9406;
constexpr size_t kNetmailPathAt = 9477;
constexpr size_t kPathWidth = 71;
constexpr size_t kMainAddressAt = 9976;
constexpr size_t kSysopNameAt = 10069;
constexpr size_t kSysopNameWidth = 37;

// Every byte the program does not read; non-zero so that a reader that
// strays outside its fields shows it.
constexpr char kSetupFiller = '\xE5';

constexpr size_t kLastCallerRecordSize = 224;
constexpr size_t kHistoryRecordSize = 102;

// A character field of a fixed width: the text, cut to the width, then NULs.
void PutField(std::string& b, size_t off, const std::string& text, size_t width) {
  std::string field = text.substr(0, width);
  field.resize(width, '\0');
  b.replace(off, width, field);
}

// A PString read back: the length byte, at most max_len characters.
std::string GetPString(std::string_view b, size_t off, size_t max_len) {
  size_t len = std::min<size_t>(GetU8(b, off), max_len);
  return std::string(b.substr(off + 1, len));
}

}  // namespace

std::string BuildSetupFile(const SetupFields& fields, size_t size) {
  std::string b(std::max(size, kSetupFileSize), kSetupFiller);
  PutField(b, kHistoryPathAt, fields.history_path, kPathWidth);
  PutField(b, kNetmailPathAt, fields.netmail_path, kPathWidth);
  PutU16(b, kMainAddressAt, fields.main_address.zone);
  PutU16(b, kMainAddressAt + 2, fields.main_address.net);
  PutU16(b, kMainAddressAt + 4, fields.main_address.node);
  PutU16(b, kMainAddressAt + 6, fields.main_address.point);
  PutField(b, kSysopNameAt, fields.sysop_name, kSysopNameWidth);
  b.resize(size);
  return b;
}

std::string BuildLastCallerFile(int records) {
  std::string b(static_cast<size_t>(std::max(records, 0)) * kLastCallerRecordSize, '\0');
  // Printable bytes that run through the alphabet and shift from record to
  // record, so every byte differs from its neighbours and from what the
  // program writes (zeros, a small length byte).
  for (size_t i = 0; i < b.size(); ++i) {
    size_t record = i / kLastCallerRecordSize;
    b[i] = static_cast<char>('A' + (i + record * 7) % 26);
  }
  return b;
}

HistoryEntryView ParseHistoryEntry(std::string_view bytes102) {
  HistoryEntryView v{};
  if (bytes102.size() < kHistoryRecordSize) return v;
  v.year = GetU16(bytes102, 0);
  v.month = GetU16(bytes102, 2);
  v.day = GetU16(bytes102, 4);
  v.hour = GetU16(bytes102, 6);
  v.minute = GetU16(bytes102, 8);
  v.name = GetPString(bytes102, 20, 30);
  v.cid = GetPString(bytes102, 51, 37);
  v.task = GetU8(bytes102, 89);
  v.seconds = GetU16(bytes102, 90);
  v.size = static_cast<int32_t>(GetU32(bytes102, 92));
  v.pages = GetU16(bytes102, 100);
  return v;
}

}  // namespace fc::samples
