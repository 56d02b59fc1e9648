// ZFAXIN.LOG, the fax software's receive log.
#pragma once

namespace fc {

struct RunState;

// Expects state.log_file open on LogPath. Checks the header, reads the
// newest record into state.record, prints the -DEBUG dumps and sets the
// fax file's path (state.fax.FaxFilePath); or ends the run (exit 1, 5,
// run-time 100).
void ReadNewestLogRecord(RunState& state);

}  // namespace fc
