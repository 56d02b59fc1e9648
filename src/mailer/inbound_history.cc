#include "mailer/inbound_history.h"

#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/history_name.h"
#include "mailer/shared_file.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"
#include "support/file_failure.h"

namespace fc {

// Built field by field in a zero-filled buffer: every byte not set here is 0.
std::string BuildInboundHistoryEntry(const ReceivedFax& fax, uint8_t task_byte) {
  using namespace inbound_field;
  std::string b(kInboundHistoryRecordSize, '\0');
  PutU16(b, kYear, fax.year);
  PutU16(b, kMonth, fax.month);
  PutU16(b, kDay, fax.day);
  PutU16(b, kHour, fax.hour);
  PutU16(b, kMinute, fax.minute);
  PutPString(b, kName, RemoteFaxName(fax.FileName), kNameWidth);
  PutPString(b, kStation, fax.RemoteId, kStationWidth);
  PutU8(b, kTask, task_byte);
  PutU16(b, kSeconds, static_cast<uint16_t>(fax.connect_minutes * 60 + fax.connect_seconds));
  PutU32(b, kFileSize, static_cast<uint32_t>(fax.size));
  PutU16(b, kPages, fax.pages);
  return b;
}

void AddInboundHistoryEntry(RunState& state, std::string_view history_path) {
  Text base = TaskBaseName("INBOUND", "INB", state.TaskPresent, state.TaskNumber);
  Text path = UpperText(InHistoryDirectory(history_path, base + ".HIS"));
  FileHandle file = kNoHandle;
  if (!OpenSharedFile(state, path, dos::kModeReadWriteDenyWrite, &file)) return;
  std::string entry = BuildInboundHistoryEntry(state.fax, state.TaskPresent ? state.TaskNumber : 0);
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
