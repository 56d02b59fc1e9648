#include "mailer/last_caller.h"

#include <utility>

#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/history_name.h"
#include "mailer/shared_file.h"
#include "mailer/unix_time.h"
#include "platform/dos_path.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"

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

namespace {

// Closes the held file unwritten: nothing written, so its close has
// nothing to lose, and the run goes on (or ends) with its own code.
void CloseHeldLastCaller(RunState& state) {
  HeldHistory& held = state.last_caller;
  FileHandle file = std::exchange(held.handle, kNoHandle);
  held.entry.clear();
  if (file != kNoHandle) state.os.fs.Close(file);
}

// Record 0 as the file holds it now; fewer bytes than a record: the file
// is no last-caller file this run can put the fax into, and the entry is
// given up as for a missing one (the netmail is worth more).
bool ReadRecordZero(RunState& state, const Text& path, std::string* record) {
  FileSystem& fs = state.os.fs;
  HeldHistory& held = state.last_caller;
  if (CheckedSize(fs, held.handle) >= static_cast<int64_t>(kLastCallerRecordSize)) {
    CheckedSeek(fs, held.handle, 0);
    *record = ReadExact(fs, held.handle, kLastCallerRecordSize);
    return true;
  }
  CheckedClose(fs, std::exchange(held.handle, kNoHandle));
  held.entry.clear();
  GiveUpMailerFile(state, path, "is shorter than one record of 224 bytes");
  return false;
}

// Whether `path` names the inbound history that the run holds now. Both
// names are the same history directory's text with a name behind it, so
// they meet only where a NUL in that text cuts them to one: DOS reads a
// path up to its first NUL. (Compared as texts, without asking DOS.)
bool IsHeldInboundHistory(const RunState& state, const Text& path) {
  const HeldHistory& history = state.inbound_history;
  if (history.handle == kNoHandle) return false;
  return UpperText(UpToFirstNul(path)) == UpperText(UpToFirstNul(history.path));
}

}  // namespace

void UpdateLastCallerEntry(RunState& state, std::string_view history_path, std::string_view mailer_tag) {
  Text name = TaskBaseName("LASTCALL", "LASTC", state.TaskPresent, state.TaskNumber) + "." + Cut(mailer_tag, kTagMax);
  Text path = UpperText(InHistoryDirectory(history_path, name));
  HeldHistory& held = state.last_caller;
  if (IsHeldInboundHistory(state, path)) {
    // A setup whose history path names this file as the inbound history
    // too (a NUL inside it cuts both names to one): the run holds it and
    // would wait for itself, without end at a terminal.
    GiveUpMailerFile(state, path, "is the inbound history file itself");
    return;
  }
  FileHandle file = kNoHandle;
  if (!OpenSharedFile(state, path, dos::kModeReadWriteDenyWrite, &file)) return;
  held.handle = file;
  held.path = path;
  state.exit_chain.Register([&state] { CloseHeldLastCaller(state); });  // not announced: left as it was
  std::string record;
  if (!ReadRecordZero(state, path, &record)) return;
  state.os.console.WriteLine("\xFE Writing " + name);
  held.entry = name;
}

void LetGoOfLastCaller(RunState& state) {
  HeldHistory& held = state.last_caller;
  if (held.handle == kNoHandle) return;
  const Text path = held.path;
  FileSystem& fs = state.os.fs;
  // Read again now: whatever the mailer put into the record while the run
  // wrote the netmail stays but for the fax's fields.
  std::string record;
  if (!ReadRecordZero(state, path, &record)) return;
  const ReceivedFax& fax = state.fax;
  PutLastCallerFields(record, fax,
                      ToUnixTime(state.os.sys.GetEnv("TZ"), fax.year, fax.month, fax.day, fax.hour, fax.minute, 0));
  CheckedSeek(fs, held.handle, 0);
  WriteAll(fs, held.handle, record);
  held.entry.clear();
  CheckedClose(fs, std::exchange(held.handle, kNoHandle));
}

}  // namespace fc
