#include "faxdata/fax_config.h"

#include "driver/fax_files.h"
#include "driver/file_helpers.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "faxdata/fax_record_decode.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"

namespace fc {
namespace {

// The record length of a known version; 0 for any other.
size_t ConfigRecordSize(uint16_t version) {
  if (version == kConfigVersion300) return kConfigSize300;
  if (version == kConfigVersion310) return kConfigSize310;
  return 0;
}

// The record is read anew from the start through a fresh open; the
// version is already known, so a failure here is not a lock to wait out.
FileHandle Reopen(RunState& state, FileHandle handle, const Text& path) {
  CheckedClose(state.os.fs, handle);
  FileHandle reopened = kNoHandle;
  CheckIo(state.os.fs.Open(path, dos::kModeReadDenyNone, &reopened));
  return reopened;
}

}  // namespace

void ReadFaxConfig(RunState& state) {
  Text path = WithTrailingBackslash(state.params.at(0)) + "ZFAX.CFG";
  if (!FileExists(state, path)) {
    state.os.console.WriteLine("\xFE ZFaxConfig " + UpperText(path) + " not found");
    EndRun(exit_code::kStopped);
  }
  Text upper_path = UpperText(path);
  FileHandle handle = OpenWithLockRetry(state, upper_path);
  uint16_t version = GetU16(ReadExact(state.os.fs, handle, 2), kConfigVersionOffset);
  size_t record_size = ConfigRecordSize(version);
  if (record_size == 0) {
    state.os.console.WriteLine("! No ZFAX 3.00 - 3.12 Configurationfile");
    EndRun(exit_code::kStopped);
  }
  handle = Reopen(state, handle, upper_path);
  state.os.console.WriteLine("\xFE Reading ZFAX " + VersionText(version) + " config");
  state.config = DecodeFaxConfig(ReadExact(state.os.fs, handle, record_size));
  CheckedClose(state.os.fs, handle);
}

}  // namespace fc
