// Reading the few values the program needs from SETUP.FD or FD.SYS.
#pragma once

#include <cstdint>

#include "mailer/mailer_setup.h"
#include "platform/file_system.h"

namespace fc {

struct RunState;

inline constexpr size_t kSetupRecordSize = 14699;

// The fields of a setup record that the program reads; the rest of its
// bytes are the mailer's own.
namespace setup_field {
inline constexpr size_t kHistoryPath = 9406, kNetmailPath = 9477, kPathWidth = kMailerPathMax;
inline constexpr size_t kMainAddress = 9976;  // zone, net, node, point: four words
inline constexpr size_t kSysopName = 10069, kSysopNameWidth = kSysopNameMax;
static_assert(kHistoryPath + kPathWidth == kNetmailPath);
static_assert(kSysopName + kSysopNameWidth <= kSetupRecordSize);
}  // namespace setup_field

// The setup file whose presence is tested: SETUP<task>.FD in the system
// directory, else SETUP.FD in the current directory, else SETUP.FD in the
// system directory (not tested). FD<task>.SYS, FD.SYS for InterMail.
Text FindSetupFile(FileSystem& fs, MailerKind kind, const Text& system_path, uint8_t task_number);
// The same for the run: a look that fails in itself ends it (FileExists).
Text FindSetupFile(RunState& state, MailerKind kind, const Text& system_path, uint8_t task_number);

// The system path from the kind's variable, then the setup file of the
// system directory. Ends the run with exit code 1 when no setup file is
// found (or, without a terminal, when another program holds it through
// the bounded wait), with a run-time error when it cannot be opened or is
// short.
MailerSetup ReadMailerSetup(RunState& state, MailerKind kind);

}  // namespace fc
