#include "mailer/announced_once.h"

#include <algorithm>

#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/history_name.h"
#include "mailer/inbound_history.h"
#include "mailer/select_mailer.h"
#include "mailer/shared_file.h"
#include "platform/run_end.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"

namespace fc {
namespace {

// Records read at a time, newest block first: a few KiB, whatever the
// history's size.
constexpr size_t kRecordsPerRead = 32;

// Whether one of the file's last kRecentHistoryRecords whole records is the
// fax's entry; a torn record at the end is no record.
bool HistoryHoldsFax(RunState& state, FileHandle file) {
  FileSystem& fs = state.os.fs;
  constexpr int64_t kSize = kInboundHistoryRecordSize;
  int64_t end = CheckedSize(fs, file) / kSize;
  int64_t first = std::max<int64_t>(0, end - static_cast<int64_t>(kRecentHistoryRecords));
  const FaxEntryKey key = EntryKeyOf(state.fax);
  while (end > first) {
    int64_t from = std::max<int64_t>(first, end - static_cast<int64_t>(kRecordsPerRead));
    CheckedSeek(fs, file, from * kSize);
    std::string block = ReadExact(fs, file, static_cast<size_t>((end - from) * kSize));
    for (size_t at = block.size(); at > 0; at -= kInboundHistoryRecordSize)
      if (IsEntryOfFax(std::string_view(block).substr(at - kInboundHistoryRecordSize, kInboundHistoryRecordSize), key))
        return true;
    end = from;
  }
  return false;
}

}  // namespace

void EndAsAnnouncedBefore(RunState& state, const Text& where) {
  // Built by appending: each concatenation of temporaries costs the DOS
  // program code.
  Text line = "\xFE ";
  line += state.fax.RemoteName;
  line += " of ";
  line += ReceivedAtText(state.fax);
  line += " is in ";
  line += where;
  line += " already";
  state.os.console.WriteLine(line);
  state.os.console.WriteLine("\xFE Announced before: nothing written");
  EndRun(kExitAnnouncedBefore);
}

FaxEntryKey EntryKeyOf(const ReceivedFax& fax) {
  return FaxEntryKey{fax.year,       fax.month,
                     fax.day,        fax.hour,
                     fax.minute,     fax.RemoteName,
                     Cut(fax.RemoteId, inbound_field::kStationWidth), static_cast<uint32_t>(fax.FaxFileSize)};
}

bool IsEntryOfFax(std::string_view record, const FaxEntryKey& fax) {
  using namespace inbound_field;
  if (record.size() < kInboundHistoryRecordSize) return false;
  // The text fields are a length byte and its characters; the mailer's
  // records may hold anything behind them.
  auto holds = [record](size_t off, const Text& text) {
    return GetU8(record, off) == text.size() && record.substr(off + 1, text.size()) == text;
  };
  return GetU16(record, kYear) == fax.year && GetU16(record, kMonth) == fax.month &&
         GetU16(record, kDay) == fax.day && GetU16(record, kHour) == fax.hour &&
         GetU16(record, kMinute) == fax.minute && holds(kName, fax.name) && holds(kStation, fax.station) &&
         GetU32(record, kFileSize) == fax.size;
}

void EndIfAnnouncedBefore(RunState& state) {
  if (!InboundHistoryAsked(state.switches)) return;
  MailerKind kind = ChooseMailer(state.os.sys, state.switches);
  if (kind == MailerKind::kNone) return;
  Text path = InboundHistoryPath(MailerSetupOnce(state, kind).HistoryPath, state.TaskPresent, state.TaskNumber);
  FileHandle file = kNoHandle;
  DosError e = OpenSharedFileWaiting(state, path, dos::kModeReadWriteDenyWrite, &file);
  if (e == dos::kSharingViolation) state.inbound_history.given_up = true;
  if (e != dos::kOk) return;
  if (!HistoryHoldsFax(state, file)) {
    HoldInboundHistory(state, file, path);
    return;
  }
  CheckedClose(state.os.fs, file);
  EndAsAnnouncedBefore(state, InboundHistoryFileName(state.TaskPresent, state.TaskNumber));
}

}  // namespace fc
