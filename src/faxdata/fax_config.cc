#include "faxdata/fax_config.h"

namespace fc {

// Placeholder until the configuration reader lands.
void ReadFaxConfig(RunState&) {}

}  // namespace fc
