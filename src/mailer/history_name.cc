#include "mailer/history_name.h"

#include "driver/numbers.h"
#include "driver/text.h"
#include "mailer/mailer_setup.h"

namespace fc {
namespace {

// A DOS file name's base.
constexpr size_t kBaseNameMax = 8;

}  // namespace

Text InHistoryDirectory(std::string_view history_path, std::string_view name) {
  // The cut comes first: a backslash added to a full-width directory must
  // not be cut off again, or the name would run into the directory's.
  return WithTrailingBackslash(TrimRightNuls(Cut(history_path, kMailerPathMax))) + Text(name);
}

Text TaskBaseName(std::string_view single, std::string_view per_task, bool task_present, uint8_t task_number) {
  if (!task_present) return Cut(single, kBaseNameMax);
  return Cut(Text(per_task) + NumberText(task_number), kBaseNameMax);
}

}  // namespace fc
