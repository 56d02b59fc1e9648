// The -DEBUG dumps of the receive log's header and newest record.
#pragma once

#include "faxdata/fax_records.h"

namespace fc {

class Console;

// Three lines: header number, signature and version, record count.
void ShowLogHeader(Console& con, const FaxLogHeader& header);

// Sixteen lines, one per field; the caller id and the fax number are
// shown at full width, NUL bytes included.
void ShowLogRecord(Console& con, const FaxLogRecord& record);

}  // namespace fc
