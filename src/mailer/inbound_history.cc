#include "mailer/inbound_history.h"

#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/history_name.h"
#include "mailer/shared_file.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"
#include "support/file_failure.h"

namespace fc {
namespace {

// The 102-byte record of the newest fax, built field by field in a
// zero-filled buffer: every byte not set here is 0.
std::string BuildInboundHistoryEntry(const RunState& state) {
  using namespace inbound_field;
  const FaxLogRecord& r = state.record;
  std::string b(kInboundHistoryRecordSize, '\0');
  PutU16(b, kYear, r.year);
  PutU16(b, kMonth, r.month);
  PutU16(b, kDay, r.day);
  PutU16(b, kHour, r.hour);
  PutU16(b, kMinute, r.minute);
  PutPString(b, kName, RemoteFaxName(r.logbuf_fname), kNameWidth);
  PutPString(b, kStation, TrimRightNuls(r.logbuf_faxcid), kStationWidth);
  PutU8(b, kTask, state.TaskPresent ? state.TaskNumber : 0);
  PutU16(b, kSeconds, static_cast<uint16_t>(r.conn_minutes * 60 + r.conn_seconds));
  PutU32(b, kFileSize, static_cast<uint32_t>(state.FaxFileSize));
  PutU16(b, kPages, r.ConnPageCnt);
  return b;
}

}  // namespace

void AddInboundHistoryEntry(RunState& state, std::string_view history_path) {
  Text base = TaskBaseName("INBOUND", "INB", state.TaskPresent, state.TaskNumber);
  Text path = UpperText(InHistoryDirectory(history_path, base + ".HIS"));
  FileHandle file = kNoHandle;
  if (!OpenSharedFile(state, path, dos::kModeReadWriteDenyWrite, &file)) return;
  std::string entry = BuildInboundHistoryEntry(state);
  state.os.console.WriteLine("\xFE Writing " + base + ".HIS");
  FileSystem& fs = state.os.fs;
  // Behind the last whole record: the records already there are never
  // written, and a torn record at the end (from a run killed mid-write) is
  // replaced. A write that fails takes its part-record back, so the mailer
  // never reads half an entry.
  NoteFileStep(state, "writing", path);
  int64_t records = CheckedSize(fs, file) / static_cast<int64_t>(kInboundHistoryRecordSize);
  AppendAllOrNothing(fs, file, records * static_cast<int64_t>(kInboundHistoryRecordSize), entry);
  NoteFileStep(state, "closing", path);
  CheckedClose(fs, file);
}

}  // namespace fc
