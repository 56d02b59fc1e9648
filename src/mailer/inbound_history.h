// The fax as one more call in the mailer's inbound history (-H).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "faxdata/received_fax.h"
#include "platform/dos_terms.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

inline constexpr size_t kInboundHistoryRecordSize = 102;

// Field offsets of an inbound-history record (words little-endian); a
// PString field holds its length byte and at most its width of characters.
namespace inbound_field {
inline constexpr size_t kYear = 0, kMonth = 2, kDay = 4, kHour = 6, kMinute = 8;
inline constexpr size_t kName = 20, kNameWidth = 30;
inline constexpr size_t kStation = 51, kStationWidth = 37;
inline constexpr size_t kTask = 89, kSeconds = 90, kFileSize = 92, kPages = 100;
static_assert(kName + 1 + kNameWidth == kStation && kStation + 1 + kStationWidth == kTask);
static_assert(kPages + 2 == kInboundHistoryRecordSize);
}  // namespace inbound_field

// The record of the fax: its date and time, "Remote Fax [name]", the
// station, `task_byte` (0 without a task), the connect seconds, the file
// size and the pages; every other byte 0.
std::string BuildInboundHistoryEntry(const ReceivedFax& fax, uint8_t task_byte);

// A history file ends below 4 GiB, as every DOS file does.
inline constexpr int64_t kHistoryFileLimit = int64_t{1} << 32;

// INBOUND.HIS without a task, INB<task>.HIS under one.
Text InboundHistoryFileName(bool task_present, uint8_t task_number);
// That file in history_path, upper case: C:\FD\INBOUND.HIS.
Text InboundHistoryPath(std::string_view history_path, bool task_present, uint8_t task_number);

// The entry of the newest fax for INBOUND.HIS (INB<task>.HIS under a task)
// in history_path: the file is opened, or taken as the run holds it since
// it checked the file for the fax (RunState::inbound_history), and held
// from now on; "■ Writing INBOUND.HIS" is shown and the entry waits to be
// appended until LetGoOfInboundHistory, behind the file's last whole
// record. The file must exist. Esc while it is held by another task leaves
// it without an entry; so does a file that the entry would take to 4 GiB,
// which also marks the run to end with exit code 1.
void AddInboundHistoryEntry(RunState& state, std::string_view history_path);

// Keeps `file`, the inbound history `path` open in mode 34, as the run's
// for the rest of the run. Should the run end before LetGoOfInboundHistory,
// its exit procedure closes the file without the entry, so that a run
// after the failure finds the fax not announced yet.
void HoldInboundHistory(RunState& state, FileHandle file, const Text& path);

// Once the fax is announced (the netmail published): appends the waiting
// entry and closes the history the run holds. Nothing when it holds none.
void LetGoOfInboundHistory(RunState& state);

}  // namespace fc
