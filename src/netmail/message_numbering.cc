#include "netmail/message_numbering.h"

#include <algorithm>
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

// Whether the name's extension (after its last dot) is the three letters
// `upper` in any case, as the search pattern "*.MSG" compares them.
bool HasExtension(std::string_view name, const char* upper) {
  const size_t n = name.size();
  if (n < 4 || name[n - 4] != '.') return false;
  for (size_t i = 0; i < 3; ++i)
    if (AsciiUpper(name[n - 3 + i]) != upper[i]) return false;
  return true;
}

// The number 1 to 32767 that a stem spells as WorkFileName does (decimal
// digits, no leading zero); 0 for any other stem.
int32_t WorkFileNumber(std::string_view stem) {
  if (stem.empty() || stem.size() > 5 || stem[0] == '0') return 0;
  int32_t number = 0;
  for (char c : stem) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kHighestMessageNumber ? number : 0;
}

// One pass over the folder's names: each noted in `numbers`, when given;
// with `highest`, the *.MSG names that could raise it (or that are no
// number, to be reported) are looked at, and only plain files count, as a
// search for "*.MSG" with the archive attribute finds them. Without it
// every name is turned down, so no entry's attributes are read: with every
// kind of entry in the mask, each name reaches the filter.
void PassOverFolder(RunState& state, const Text& folder, FolderNumbers* numbers, int16_t* highest) {
  constexpr uint8_t kNotPlain = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrVolume | dos::kAttrDirectory;
  auto search = state.os.fs.Search(PathInFolder(folder, "*.*"), dos::kAttrAny);
  search->OnlyNames([&state, numbers, highest](std::string_view name) {
    StopAtBreak(state.os);
    if (numbers) numbers->Note(name);
    if (!highest || !HasExtension(name, "MSG")) return false;
    auto number = NumberOfName(name);
    return !number || *number > *highest;
  });
  DirEntry entry;
  while (search->Next(&entry) == dos::kOk) {
    if ((entry.attributes & kNotPlain) || !HasExtension(entry.name, "MSG")) continue;
    NameNumber read = MessageNumberOfName(entry.name);
    if (!read.complaint.empty()) state.os.console.WriteLine(read.complaint);
    if (read.number > *highest) *highest = read.number;
  }
}

}  // namespace

NameNumber MessageNumberOfName(const Text& name) {
  if (auto number = NumberOfName(name)) return NameNumber{*number, Text()};
  return NameNumber{0, "Bad Msg-Filename " + name.substr(0, name.find('.'))};
}

// Hidden and system files and directories are not messages the mailer
// sees. A folder can hold thousands of entries: each is looked at as the
// search returns it, and only a name that could raise the highest number
// has its attributes read.
int16_t HighestMessageNumber(RunState& state, const Text& folder, FolderNumbers* numbers) {
  int16_t highest = 0;
  PassOverFolder(state, folder, numbers, &highest);
  return highest == 0 ? int16_t{1} : highest;
}

FolderNumbers::Kind FolderNumbers::At(int32_t number) const {
  if (kinds_.empty() || number < 1 || number > kHighestMessageNumber) return kFree;
  const auto at = static_cast<size_t>(number);
  return static_cast<Kind>((kinds_[at / 4] >> (at % 4 * 2)) & 3);
}

int32_t FolderNumbers::HighestMessageBelow(int32_t number) const {
  if (kinds_.empty()) return 0;
  int32_t n = std::min(number, kHighestMessageNumber + 1) - 1;
  while (n >= 1) {
    const uint8_t byte = kinds_[static_cast<size_t>(n) / 4];
    // A message is both bits of its pair set.
    if ((byte & (byte >> 1) & 0x55) == 0) {
      n = n / 4 * 4 - 1;
      continue;
    }
    if (At(n) == kMessage) return n;
    --n;
  }
  return 0;
}

void FolderNumbers::Raise(int32_t number, Kind kind) {
  if (kind <= At(number)) return;
  if (kinds_.empty()) kinds_.assign((kHighestMessageNumber + 1 + 3) / 4, 0);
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
  } else if (HasExtension(name, "TMP")) {
    if (int32_t number = WorkFileNumber(name.substr(0, name.size() - 4)))
      Raise(number, name.substr(name.size() - 3) == "TMP" ? kWorkFile : kWorkFileSpelledOtherwise);
  }
}

FolderNumbers ListFolderNumbers(RunState& state, const Text& folder) {
  FolderNumbers numbers;
  PassOverFolder(state, folder, &numbers, nullptr);
  return numbers;
}

}  // namespace fc
