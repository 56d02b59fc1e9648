#include "netmail/message_numbering.h"

#include <optional>
#include <string_view>

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "netmail/message_placement.h"
#include "platform/ascii.h"

namespace fc {

namespace {

// The number a name holds, without a word on the console.
std::optional<int16_t> NumberOfName(std::string_view name) {
  auto value = ParseInteger(name.substr(0, name.find('.')));
  if (!value) return std::nullopt;
  return static_cast<int16_t>(static_cast<uint16_t>(*value));  // the low 16 bits, signed
}

// Whether the name's extension (after its last dot) is `ext`, in any case,
// as the search pattern "*.MSG" finds it.
bool HasExtension(std::string_view name, std::string_view ext) {
  size_t dot = name.rfind('.');
  return dot != std::string_view::npos && EqualsIgnoringAsciiCase(name.substr(dot + 1), ext);
}

}  // namespace

int16_t MessageNumberOfName(Console& con, const Text& name) {
  if (auto number = NumberOfName(name)) return *number;
  con.WriteLine("Bad Msg-Filename " + name.substr(0, name.find('.')));
  return 0;
}

// Hidden and system files and directories are not messages the mailer
// sees: of the *.MSG names only plain files count, as a search for
// "*.MSG" with the archive attribute finds them. The pass reads every name
// of the folder, for the numbering's note of them; a folder can hold
// thousands of entries: each is looked at as the search returns it, and
// only a *.MSG name that could raise the highest number (or that is no
// number, to be reported) has its attributes read.
int16_t HighestMessageNumber(RunState& state, const Text& folder, FolderNumbers* numbers) {
  constexpr uint8_t kNotPlain = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrVolume | dos::kAttrDirectory;
  auto search = state.os.fs.Search(PathInFolder(folder, "*.*"), dos::kAttrAny);
  int16_t highest = 0;
  search->OnlyNames([&state, &highest, numbers](std::string_view name) {
    StopAtBreak(state.os);
    if (numbers) numbers->Note(name);
    if (!HasExtension(name, "MSG")) return false;
    auto number = NumberOfName(name);
    return !number || *number > highest;
  });
  DirEntry entry;
  while (search->Next(&entry) == dos::kOk) {
    if (entry.attributes & kNotPlain) continue;
    int16_t number = MessageNumberOfName(state.os.console, entry.name);
    if (number > highest) highest = number;
  }
  return highest == 0 ? int16_t{1} : highest;
}

FolderNumbers::FolderNumbers() : kinds_((static_cast<size_t>(kHighestMessageNumber) + 1 + 3) / 4, 0) {}

FolderNumbers::Kind FolderNumbers::KindOf(int32_t number) const {
  if (number < 1 || number > kHighestMessageNumber) return kFree;
  const auto at = static_cast<size_t>(number);
  return static_cast<Kind>((kinds_[at / 4] >> (at % 4 * 2)) & 3);
}

void FolderNumbers::Raise(int32_t number, Kind kind) {
  if (kind <= KindOf(number)) return;
  const auto at = static_cast<size_t>(number);
  const int shift = static_cast<int>(at % 4 * 2);
  kinds_[at / 4] = static_cast<uint8_t>((kinds_[at / 4] & ~(3 << shift)) | kind << shift);
}

// A message's number is read as the mail reader reads it; a work file is
// the one name WorkFileName gives, which the folder may spell in any case.
void FolderNumbers::Note(std::string_view name) {
  if (HasExtension(name, "MSG")) {
    auto number = NumberOfName(name);
    if (number && *number >= 1) Raise(*number, kMessage);
    return;
  }
  if (!HasExtension(name, "TMP")) return;
  std::string_view stem = name.substr(0, name.rfind('.'));
  auto value = ParseInteger(stem);
  if (!value || *value < 1 || *value > kHighestMessageNumber || NumberText(*value) != stem)
    return;
  Raise(*value, name == WorkFileName(*value) ? kWorkFile : kOtherSpelling);
}

// Every name is noted and turned down, so the search never looks at an
// entry's attributes: with every kind of entry in the mask, each name
// reaches the filter.
FolderNumbers ListFolderNumbers(RunState& state, const Text& folder) {
  FolderNumbers numbers;
  auto search = state.os.fs.Search(PathInFolder(folder, "*.*"), dos::kAttrAny);
  search->OnlyNames([&state, &numbers](std::string_view name) {
    StopAtBreak(state.os);
    numbers.Note(name);
    return false;
  });
  DirEntry entry;
  while (search->Next(&entry) == dos::kOk) {
  }
  return numbers;
}

}  // namespace fc
