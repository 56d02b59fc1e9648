#include "mailer_files.h"

#include <algorithm>

#include "mailer/inbound_history.h"
#include "mailer/last_caller.h"
#include "mailer/read_mailer_setup.h"
#include "support/byte_codec.h"

namespace fc::samples {
namespace {

// Every byte the program does not read; non-zero so that a reader that
// strays outside its fields shows it.
constexpr char kSetupFiller = '\xE5';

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
  using namespace setup_field;
  std::string b(std::max(size, kSetupFileSize), kSetupFiller);
  PutField(b, kHistoryPath, fields.history_path, kPathWidth);
  PutField(b, kNetmailPath, fields.netmail_path, kPathWidth);
  PutU16(b, kMainAddress, fields.main_address.zone);
  PutU16(b, kMainAddress + 2, fields.main_address.net);
  PutU16(b, kMainAddress + 4, fields.main_address.node);
  PutU16(b, kMainAddress + 6, fields.main_address.point);
  PutField(b, kSysopName, fields.sysop_name, kSysopNameWidth);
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
  using namespace inbound_field;
  HistoryEntryView v{};
  if (bytes102.size() < kInboundHistoryRecordSize) return v;
  v.year = GetU16(bytes102, kYear);
  v.month = GetU16(bytes102, kMonth);
  v.day = GetU16(bytes102, kDay);
  v.hour = GetU16(bytes102, kHour);
  v.minute = GetU16(bytes102, kMinute);
  v.name = GetPString(bytes102, kName, kNameWidth);
  v.cid = GetPString(bytes102, kStation, kStationWidth);
  v.task = GetU8(bytes102, kTask);
  v.seconds = GetU16(bytes102, kSeconds);
  v.size = static_cast<int32_t>(GetU32(bytes102, kFileSize));
  v.pages = GetU16(bytes102, kPages);
  return v;
}

}  // namespace fc::samples
