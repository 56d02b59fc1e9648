// Each fax announced once: under -H a run for a fax that the inbound
// history holds already writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "faxdata/received_fax.h"
#include "platform/dos_terms.h"
#include "platform/exit_codes.h"

namespace fc {

struct RunState;

// The exit code of a run that found its fax announced before: none of the
// program's other codes, and no run-time error's number.
inline constexpr int kExitAnnouncedBefore = exit_code::kAnnouncedBefore;

// How many of the history's newest records are looked through. The mailer
// adds one for every call, so this is the number of calls that may come
// between a fax's announcement and a second run for it.
inline constexpr size_t kRecentHistoryRecords = 1024;

// What tells a fax's inbound-history entry from the others: its
// "Remote Fax [...]" name, its date and minute, the remote station and the
// file's size, so that a fax that reuses a file name within the minute
// is another one.
struct FaxEntryKey {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  Text name;
  Text station;  // as the entry holds it: at most inbound_field::kStationWidth characters
  uint32_t size = 0;
};
FaxEntryKey EntryKeyOf(const ReceivedFax& fax);

// Whether a 102-byte inbound-history record is the entry of the fax whose
// key it is.
bool IsEntryOfFax(std::string_view record, const FaxEntryKey& fax);

// The run's end for a fax found announced: "■ Remote Fax [...] of <date>,
// <time> is in <where> already", "■ Announced before: nothing written",
// kExitAnnouncedBefore. `where`: INBOUND.HIS, or the file that tells it.
[[noreturn]] void EndAsAnnouncedBefore(RunState& state, const Text& where);

// Under -H (or /H) with a mailer, before anything is written: opens the
// inbound history as its entry will be written (read and write, denying
// writes to others, waiting while another task holds it) and looks for the
// newest fax among its last kRecentHistoryRecords records. Found: closes
// it, says so and ends the run with kExitAnnouncedBefore. Not found: keeps
// the file open for the entry (RunState::inbound_history). A history the
// run cannot open is left for the entry's own open to meet and report.
// May end the run as reading the mailer's setup does.
void EndIfAnnouncedBefore(RunState& state);

}  // namespace fc
