// The fax as the mailer's last caller (-L): record 0 of LASTCALL.FD/.IM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "faxdata/received_fax.h"
#include "platform/dos_terms.h"

namespace fc {

struct RunState;

inline constexpr size_t kLastCallerRecordSize = 224;

// The fields of a last-caller record that the fax sets (the others stay as
// read): PStrings of a length byte and at most their width of characters,
// four zero words, the call's Unix time; the bytes from kMailersOwn to the
// record's end are the mailer's and stay as they were.
namespace last_caller_field {
inline constexpr size_t kName = 0, kNameWidth = 30;
inline constexpr size_t kStation = 31, kStationWidth = 40;
inline constexpr size_t kZeroWords = 72, kZeroWordsEnd = 80;
inline constexpr size_t kUnixTime = 80;
inline constexpr size_t kMailersOwn = 84;
static_assert(kName + 1 + kNameWidth == kStation && kStation + 1 + kStationWidth == kZeroWords);
static_assert(kZeroWordsEnd == kUnixTime && kUnixTime + 4 == kMailersOwn && kMailersOwn < kLastCallerRecordSize);
}  // namespace last_caller_field

// Puts the fax into a record as read from the file (kLastCallerRecordSize
// bytes): "Remote Fax [name]" and the station (length byte and characters
// only), the zero words and the call's Unix time; every other byte stays.
void PutLastCallerFields(std::string& record, const ReceivedFax& fax, int32_t unix_time);

// The fax as the last caller of LASTCALL.<tag> (LASTC<task>.<tag> under a
// task) in history_path: the file is opened and held from now on (denying
// writes to others), "■ Writing LASTCALL.FD" is shown, and record 0 is
// rewritten once the fax is announced, by LetGoOfLastCaller; a run that
// ends before leaves the file as it was. The file must exist and hold a
// whole record; it is never extended. Esc while it is held by another task
// leaves it as it is; a missing or shorter file gives the entry up (a
// diagnostic line, exit code 1 once the netmail is written).
void UpdateLastCallerEntry(RunState& state, std::string_view history_path, std::string_view mailer_tag);

// Once the fax is announced: reads record 0 again, puts the fax into it,
// writes it back in place and closes the file. Nothing when none is held.
void LetGoOfLastCaller(RunState& state);

}  // namespace fc
