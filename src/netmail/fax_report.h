// The twelve-line fax report in ZFAX's TEMP directory.
#pragma once

namespace fc {

struct RunState;

// Writes TEMP\ZF<TASK>.TMP, calls ComposeNetmail with its name, then
// deletes it under -N or announces it.
void WriteFaxReport(RunState& state);

}  // namespace fc
