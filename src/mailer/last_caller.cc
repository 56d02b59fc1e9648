#include "mailer/last_caller.h"

#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/history_name.h"
#include "mailer/shared_file.h"
#include "mailer/unix_time.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"
#include "support/file_failure.h"

namespace fc {
namespace {

// The extension of LASTCALL.<tag>.
constexpr size_t kTagMax = 4;

}  // namespace

void PutLastCallerFields(std::string& record, const ReceivedFax& fax, int32_t unix_time) {
  using namespace last_caller_field;
  PutPString(record, kName, fax.RemoteName, kNameWidth);
  PutPString(record, kStation, fax.RemoteId, kStationWidth);
  for (size_t off = kZeroWords; off < kZeroWordsEnd; off += 2) PutU16(record, off, 0);
  PutU32(record, kUnixTime, static_cast<uint32_t>(unix_time));
}

void UpdateLastCallerEntry(RunState& state, std::string_view history_path, std::string_view mailer_tag) {
  Text name = TaskBaseName("LASTCALL", "LASTC", state.TaskPresent, state.TaskNumber) + "." + Cut(mailer_tag, kTagMax);
  Text path = UpperText(InHistoryDirectory(history_path, name));
  FileHandle file = kNoHandle;
  if (!OpenSharedFile(state, path, dos::kModeReadWriteDenyWrite, &file)) return;
  FileSystem& fs = state.os.fs;
  NoteFileStep(state, "reading", path);
  CheckedSeek(fs, file, 0);
  // A file shorter than one record ends the run here, before any write.
  std::string record = ReadExact(fs, file, kLastCallerRecordSize);
  const ReceivedFax& fax = state.fax;
  PutLastCallerFields(record, fax,
                      ToUnixTime(state.os.sys.GetEnv("TZ"), fax.year, fax.month, fax.day, fax.hour, fax.minute, 0));
  state.os.console.WriteLine("\xFE Writing " + name);
  NoteFileStep(state, "writing", path);
  CheckedSeek(fs, file, 0);
  WriteAll(fs, file, record);
  NoteFileStep(state, "closing", path);
  CheckedClose(fs, file);
}

}  // namespace fc
