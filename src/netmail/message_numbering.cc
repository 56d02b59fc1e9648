#include "netmail/message_numbering.h"

#include <optional>
#include <string_view>

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "netmail/message_placement.h"

namespace fc {

namespace {

// The number a name holds, without a word on the console.
std::optional<int16_t> NumberOfName(std::string_view name) {
  auto value = ParseInteger(name.substr(0, name.find('.')));
  if (!value) return std::nullopt;
  return static_cast<int16_t>(static_cast<uint16_t>(*value));  // the low 16 bits, signed
}

}  // namespace

NameNumber MessageNumberOfName(const Text& name) {
  if (auto number = NumberOfName(name)) return NameNumber{*number, Text()};
  return NameNumber{0, "Bad Msg-Filename " + name.substr(0, name.find('.'))};
}

// Hidden and system files are not messages the mailer sees, so the search
// takes plain files only. A folder can hold thousands of messages: each
// entry is looked at as the search returns it, and only a name that could
// raise the highest number (or that is no number, to be reported) has its
// attributes read.
int16_t HighestMessageNumber(RunState& state, const Text& folder) {
  auto search = state.os.fs.Search(PathInFolder(folder, "*.MSG"), dos::kAttrArchive);
  int16_t highest = 0;
  search->OnlyNames([&highest](std::string_view name) {
    auto number = NumberOfName(name);
    return !number || *number > highest;
  });
  DirEntry entry;
  while (search->Next(&entry) == dos::kOk) {
    NameNumber read = MessageNumberOfName(entry.name);
    if (!read.complaint.empty()) state.os.console.WriteLine(read.complaint);
    if (read.number > highest) highest = read.number;
  }
  return highest == 0 ? int16_t{1} : highest;
}

}  // namespace fc
