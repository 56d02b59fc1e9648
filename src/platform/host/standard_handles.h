// Standard input, output and error that are closed when the program
// starts (a cron job, a careless service wrapper) are opened on /dev/null
// before anything else opens a file: otherwise the first files opened get
// descriptors 0 to 2, and console text lands in the mailer's history.
#pragma once

namespace fc {

// Opens /dev/null on each of 0, 1 and 2 that is not open.
void OpenClosedStandardHandles();

}  // namespace fc
