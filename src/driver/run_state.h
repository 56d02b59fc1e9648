// The program-wide values of one run, which the program's procedures
// share. Most are set once, early, by the step that reads them (the task,
// the fax software's records, the fax file) and only read afterwards; the
// rest change as the run goes on, as each field says: the lock budgets,
// the open log, the refusal mark, the held history, the failed file's
// line, the exit procedures and the message writer's state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/switches.h"
#include "faxdata/fax_records.h"
#include "faxdata/received_fax.h"
#include "mailer/mailer_setup.h"
#include "platform/platform.h"
#include "support/exit_chain.h"

namespace fc {

struct NetmailRequest;

// The diagnostic line of the file operation whose failure ended the run
// as a run-time error: "creating D:\ZFAX\TEMP\ZF.TMP: path not found".
struct FileFailureLine {
  Text line;           // taken as the run ends, emptied once told
  bool taken = false;  // taken already: an end raised while the run finishes tells no other
};

// The longest LogDirectory.
inline constexpr size_t kLogDirectoryMax = 79;

// A history file held by the run, and the run's entry for it while the
// entry waits to be written (empty: none), which happens only once the fax
// is announced; `at`: where the inbound history's entry goes, behind the
// file's last whole record as last looked; `given_up`: the wait for the
// file was given up, which leaves the entry out.
struct HeldHistory {
  FileHandle handle = kNoHandle;
  Text path;
  std::string entry;
  int64_t at = 0;
  bool given_up = false;
};

struct RunState {
  // Takes the parameters from the platform's command tail and finds the
  // switches among them.
  explicit RunState(Platform platform);

  Platform os;
  std::vector<Text> params;  // the words of the command tail, parameter 1 first
  Switches switches;         // found once in params

  // The driver's values, set once: the task at its reading, the log
  // directory and path when the log is opened. The fax file's path and
  // size are the received fax's (fax.FaxFilePath, fax.FaxFileSize).
  Text TaskText;              // TASK as set; empty when unset
  Text LogDirectory;          // at most kLogDirectoryMax; ends in "\"
  Text LogPath;               // LogDirectory + "ZFAXIN.LOG"
  bool TaskPresent = false;
  uint8_t TaskNumber = 0;

  // Counted up by every sharing refusal that a wait meets, never reset:
  // one budget for the fax software's files, one for the report file.
  int32_t LockRetryCount = 0;
  int32_t ReportRetryCount = 0;

  // ZFAXIN.LOG, open from its read until it is closed (kNoHandle then).
  FileHandle log_file = kNoHandle;

  // Start-up value, set once.
  uint8_t MultitaskerKind = 0;

  // The fax software's records, each set once when it is read.
  FaxConfig config;
  FaxLogHeader log_header;
  FaxLogRecord record;
  // The newest fax: its file's path set when the record is read, the rest
  // made from the record once that file is found.
  ReceivedFax fax;

  // The mailer's setup, kept from its one read (MailerSetupOnce): under -H
  // the look for the fax in the inbound history needs it before the
  // netmail's composition does.
  std::optional<MailerSetup> mailer_setup;

  // Set when a mailer's history file was refused in a way that waiting
  // cannot cure: its entry is left out, the run goes on and ends with exit
  // code 1.
  bool MailerFileRefused = false;

  // The inbound history while the run holds it (denying writes to others):
  // from the check whether it holds the newest fax already, or else from
  // the entry's own open, until the fax is announced, so that no other run
  // of the task can enter the fax in between.
  HeldHistory inbound_history;
  // The last-caller file likewise, from its console line until the fax is
  // announced; its record is read again and rewritten then (entry: the
  // file's name as the line showed it, empty when none is held).
  HeldHistory last_caller;

  // The failed file operation's line (see FileFailureLine), from the end
  // of the run until it is told.
  FileFailureLine file_failure;

  // Filled at start-up, emptied as the run finishes.
  ExitChain exit_chain;
  // The netmail writer's work buffer, obtained when the message is written;
  // its exit procedure releases it.
  std::vector<uint8_t> message_work_buffer;
  // The message while it has only its work name (N.TMP), from its creation
  // to its rename; the writer's exit procedure discards that work file
  // however the run ends. Null at every other time.
  NetmailRequest* message_in_progress = nullptr;
};

}  // namespace fc
