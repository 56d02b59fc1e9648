#include "faxdata/fax_log.h"

namespace fc {

// Placeholder until the log reader lands.
void ReadNewestLogRecord(RunState&) {}

}  // namespace fc
