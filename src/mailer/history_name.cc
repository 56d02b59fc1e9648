#include "mailer/history_name.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"

namespace fc {

Text RemoteFaxName(const RunState& state) {
  Text name = ProperCaseText(TrimRightNuls(state.record.logbuf_fname));
  return Cut("Remote Fax [" + name + "]", 30);
}

Text InHistoryDirectory(std::string_view history_path, std::string_view name) {
  // The cut comes first: a backslash added to a full-width directory must
  // not be cut off again, or the name would run into the directory's.
  return WithTrailingBackslash(TrimRightNuls(Cut(history_path, 71))) + Text(name);
}

Text TaskBaseName(const RunState& state, std::string_view single, std::string_view per_task) {
  if (!state.TaskPresent) return Cut(single, 8);
  return Cut(Text(per_task) + NumberText(state.TaskNumber), 8);
}

}  // namespace fc
