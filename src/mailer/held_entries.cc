#include "mailer/held_entries.h"

#include "mailer/inbound_history.h"
#include "mailer/last_caller.h"

namespace fc {

void WriteHeldMailerEntries(RunState& state) {
  LetGoOfInboundHistory(state);
  LetGoOfLastCaller(state);
}

}  // namespace fc
