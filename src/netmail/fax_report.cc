#include "netmail/fax_report.h"

namespace fc {

// Placeholder until the report writer lands.
void WriteFaxReport(RunState&) {}

}  // namespace fc
