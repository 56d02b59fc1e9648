// The program-wide values of one run, passed to every Part. Written once,
// early, and only read afterwards (see each field).
#pragma once

#include <cstdint>
#include <vector>

#include "faxdata/fax_records.h"
#include "platform/platform.h"
#include "support/exit_chain.h"

namespace fc {

struct NetmailRequest;

// The file operation the run is at, for the diagnostic line that follows a
// run-time error: "creating D:\ZFAX\TEMP\ZF.TMP".
struct FileStep {
  Text verb;           // "opening", "reading", "writing", ...
  Text path;           // the DOS path; empty: no file operation yet
  DosError cause = 0;  // the error behind the step's failure when the run-time
                       // error's own number does not tell it (0: that number)
};

// The longest LogDirectory and FaxFilePath.
inline constexpr size_t kLogDirectoryMax = 79;
inline constexpr size_t kFaxFilePathMax = 127;

struct RunState {
  // Takes the parameters from the platform's command tail.
  explicit RunState(Platform platform);

  Platform os;
  std::vector<Text> params;  // the words of the command tail, parameter 1 first

  // The driver's values.
  Text LogDirectory;          // at most kLogDirectoryMax; ends in "\"
  bool TaskPresent = false;
  uint8_t TaskNumber = 0;
  int32_t LockRetryCount = 0;  // one budget for the whole run, never reset
  int32_t ReportRetryCount = 0;  // the report file's own budget of sharing refusals
  Text FaxFilePath;            // at most kFaxFilePathMax
  int32_t FaxFileSize = 0;
  FileHandle log_file = kNoHandle;  // ZFAXIN.LOG, open from its read to the end

  // Start-up values.
  uint16_t DelayLoopsPerMs = 0;
  uint8_t MultitaskerKind = 0;

  // The fax software's records.
  FaxConfig config;
  FaxLogHeader log_header;
  FaxLogRecord record;

  // A mailer's history file was refused in a way that waiting cannot cure:
  // its entry is left out, the run goes on and ends with exit code 1.
  bool MailerFileRefused = false;

  // The file operation in progress (see FileStep).
  FileStep file_step;

  ExitChain exit_chain;
  // The netmail writer's work buffer; its exit procedure releases it.
  std::vector<uint8_t> message_work_buffer;
  // The message while it has only its work name (N.TMP), from its creation
  // to its rename; the writer's exit procedure discards that work file
  // however the run ends. Null at every other time.
  NetmailRequest* message_in_progress = nullptr;
};

}  // namespace fc
