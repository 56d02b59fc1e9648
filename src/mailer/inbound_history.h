// The fax as one more call in the mailer's inbound history (-H).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "faxdata/received_fax.h"
#include "platform/dos.h"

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

// Appends the record behind the last whole record of INBOUND.HIS (INB<task>.HIS
// under a task) in history_path. The file must exist. Esc while it is held
// by another task leaves it without an entry.
void AddInboundHistoryEntry(RunState& state, std::string_view history_path);

}  // namespace fc
