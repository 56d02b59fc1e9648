#include "mailer/inbound_history.h"

#include <cstdint>
#include <utility>

#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/history_name.h"
#include "mailer/shared_file.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"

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
  PutPString(b, kName, fax.RemoteName, kNameWidth);
  PutPString(b, kStation, fax.RemoteId, kStationWidth);
  PutU8(b, kTask, task_byte);
  PutU16(b, kSeconds, static_cast<uint16_t>(fax.connect_minutes * 60 + fax.connect_seconds));
  // The field holds 32 bits: a larger file (only the host has one) shows
  // as the largest size it can hold, not as its low bits.
  PutU32(b, kFileSize, fax.FaxFileSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(fax.FaxFileSize));
  PutU16(b, kPages, fax.pages);
  return b;
}

Text InboundHistoryFileName(bool task_present, uint8_t task_number) {
  return TaskBaseName("INBOUND", "INB", task_present, task_number) + ".HIS";
}

Text InboundHistoryPath(std::string_view history_path, bool task_present, uint8_t task_number) {
  return UpperText(InHistoryDirectory(history_path, InboundHistoryFileName(task_present, task_number)));
}

void HoldInboundHistory(RunState& state, FileHandle file, const Text& path) {
  state.inbound_history.handle = file;
  state.inbound_history.path = path;
  state.exit_chain.Register([&state] {
    // The entry was not appended: the fax was not announced. Nothing was
    // written, and the run ends with its own code, which the close must
    // not change.
    FileHandle held = std::exchange(state.inbound_history.handle, kNoHandle);
    if (held != kNoHandle) state.os.fs.Close(held);
  });
}

namespace {

// Where the entry goes: behind the file's last whole record as it stands
// now. The records there are never written, and a torn record at the end
// (from a run killed mid-write) is replaced. False, with the file closed
// and the entry given up, when the entry would take the file to 4 GiB:
// past that no DOS program, the mailer included, could read it again, and
// every later run would be refused it.
bool PlaceEntry(RunState& state) {
  HeldHistory& held = state.inbound_history;
  FileSystem& fs = state.os.fs;
  constexpr auto kSize = static_cast<int64_t>(kInboundHistoryRecordSize);
  held.at = CheckedSize(fs, held.handle) / kSize * kSize;
  if (held.at + kSize < kHistoryFileLimit) return true;
  CheckedClose(fs, std::exchange(held.handle, kNoHandle));
  held.entry.clear();
  GiveUpMailerFile(state, held.path, "would grow to 4 GiB with the entry");
  return false;
}

}  // namespace

void LetGoOfInboundHistory(RunState& state) {
  HeldHistory& held = state.inbound_history;
  if (held.handle == kNoHandle) return;
  FileSystem& fs = state.os.fs;
  if (!held.entry.empty()) {
    // The end is looked at again: a program that wrote the file in spite
    // of the run's hold (a DOS mailer where locks are not shared) keeps
    // what it appended or cut. A write that fails takes its part-record
    // back, so the mailer never reads half an entry.
    if (!PlaceEntry(state)) return;
    AppendAllOrNothing(fs, held.handle, held.at, held.entry);
    held.entry.clear();
  }
  CheckedClose(fs, std::exchange(held.handle, kNoHandle));
}

void AddInboundHistoryEntry(RunState& state, std::string_view history_path) {
  HeldHistory& held = state.inbound_history;
  Text path = InboundHistoryPath(history_path, state.TaskPresent, state.TaskNumber);
  if (held.handle == kNoHandle) {
    if (held.given_up) {
      // Esc, or the bound without a terminal, while the look for the fax
      // waited: the fax may stand in it, and its entry cannot go in. The
      // batch hears of it; a netmail written for the fax keeps the next
      // run from announcing it again.
      GiveUpMailerFile(state, path, "stayed held by another program and the wait for it was given up");
      return;
    }
    FileHandle opened = kNoHandle;
    if (!OpenSharedFile(state, path, dos::kModeReadWriteDenyWrite, &opened)) return;
    HoldInboundHistory(state, opened, path);
  }
  if (!PlaceEntry(state)) return;
  state.os.console.WriteLine("\xFE Writing " + InboundHistoryFileName(state.TaskPresent, state.TaskNumber));
  // Appended once the fax is announced: a run that fails or is killed
  // before leaves no entry, and the run after it announces the fax.
  held.entry = BuildInboundHistoryEntry(state.fax, state.TaskPresent ? state.TaskNumber : 0);
}

}  // namespace fc
