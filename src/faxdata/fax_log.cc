#include "faxdata/fax_log.h"

#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/text.h"
#include "faxdata/empty_log_notice.h"
#include "faxdata/fax_record_decode.h"
#include "faxdata/log_dump.h"
#include "faxdata/received_fax.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/checked_io.h"

namespace fc {
namespace {

constexpr uint16_t kOldestLogVersion = 0x0300;
constexpr uint16_t kNewestLogVersion = 0x0310;

bool IsKnownLog(const FaxLogHeader& header) {
  return header.Signature == "ZyXEL" && header.LogVersion >= kOldestLogVersion &&
         header.LogVersion <= kNewestLogVersion;
}

// The header, not the file size, says which record is the newest. A count
// of 0 gives -229, before the first record: the read there comes up empty.
int32_t NewestRecordPosition(uint16_t rec_cnt) {
  return static_cast<int32_t>(kLogHeaderSize) + (static_cast<int32_t>(rec_cnt) - 1) * static_cast<int32_t>(kLogRecordSize);
}

void CloseLog(RunState& state) {
  FileHandle log = state.log_file;
  state.log_file = kNoHandle;
  CheckedClose(state.os.fs, log);
}

}  // namespace

void ReadNewestLogRecord(RunState& state) {
  Console& con = state.os.console;
  FileSystem& fs = state.os.fs;
  const bool debug = SwitchPresent(state.switches, Switch::kDebug);

  con.Write("\xFE Reading ZFAX ");
  CheckedSeek(fs, state.log_file, 0);
  state.log_header = DecodeLogHeader(ReadExact(fs, state.log_file, kLogHeaderSize));
  con.WriteLine(VersionText(state.log_header.LogVersion) + " receive logfile ");
  if (debug) ShowLogHeader(con, state.log_header);
  if (!IsKnownLog(state.log_header)) {
    con.WriteLine("! No ZFAX 3.00 - 3.1x Logfile or ZyXEL change Logfile Structures");
    EndRun(exit_code::kStopped);
  }
  if (CheckedSize(fs, state.log_file) < kSmallestFilledLog) {
    CloseLog(state);
    ShowEmptyLogNotice(con);
  }
  int32_t position = NewestRecordPosition(state.log_header.RecCnt);
  con.WriteLine("\xFE Loading " + state.LogPath);
  CheckedSeek(fs, state.log_file, position);
  state.record = DecodeLogRecord(ReadExact(fs, state.log_file, kLogRecordSize));
  if (debug) ShowLogRecord(con, state.record);
  state.fax.FaxFilePath = FaxFilePathOf(state.LogDirectory, state.record);
}

}  // namespace fc
