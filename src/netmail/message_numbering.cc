#include "netmail/message_numbering.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

constexpr uint8_t kNotPlain = dos::kAttrHidden | dos::kAttrSystem | dos::kAttrVolume | dos::kAttrDirectory;

// The *.MSG names of a pass over the folder whose number could be the
// highest (1 to 32767), kept by number so that only the few that matter
// are looked at once the pass is over: one bit a number for a name
// spelled as this program names a message ("17.MSG"), the rare others
// ("017.MSG", "17.msg") by name.
class Candidates {
 public:
  void Add(int32_t number, std::string_view name) {
    if (name == NumberText(number) + ".MSG") {
      if (spelled_.empty()) spelled_.assign((kHighestMessageNumber + 1 + 7) / 8, 0);
      spelled_[static_cast<size_t>(number) / 8] |= static_cast<uint8_t>(1u << (number % 8));
    } else {
      others_.emplace_back(number, Text(name));
    }
  }
  void Sort() { std::sort(others_.begin(), others_.end()); }

  // Calls look(name) for each name of `number` until it says true;
  // whether one did.
  template <typename Look>
  bool AnyOf(int32_t number, Look& look) const {
    const auto at = static_cast<size_t>(number);
    if (!spelled_.empty() && (spelled_[at / 8] >> (at % 8) & 1) && look(NumberText(number) + ".MSG")) return true;
    auto other = std::lower_bound(others_.begin(), others_.end(), std::pair<int32_t, Text>(number, Text()));
    for (; other != others_.end() && other->first == number; ++other)
      if (look(other->second)) return true;
    return false;
  }

 private:
  std::vector<uint8_t> spelled_;
  std::vector<std::pair<int32_t, Text>> others_;
};

// One pass over the folder's names, without a look at any entry whose
// name holds a number: each name noted in `numbers`, the *.MSG names that
// could be the highest kept in `candidates`. A *.MSG name that is no
// number is looked at as the search gives it, and a plain file of that
// name has its console line, in the order of the folder. Gives the search,
// to look at candidates with.
std::unique_ptr<DirSearch> PassOverFolder(RunState& state, const Text& folder, FolderNumbers* numbers,
                                          Candidates* candidates) {
  auto search = state.os.fs.Search(PathInFolder(folder, "*.*"), dos::kAttrAny);
  search->OnlyNames([&state, numbers, candidates](std::string_view name) {
    StopAtBreak(state.os);
    numbers->Note(name);
    if (!candidates || !HasExtension(name, "MSG")) return false;
    auto number = NumberOfName(name);
    if (!number) return true;
    if (*number >= 1) candidates->Add(*number, name);
    return false;
  });
  DirEntry entry;
  while (search->Next(&entry) == dos::kOk) {
    if ((entry.attributes & kNotPlain) || !HasExtension(entry.name, "MSG")) continue;
    NameNumber read = MessageNumberOfName(entry.name);
    if (!read.complaint.empty()) state.os.console.WriteLine(read.complaint);
  }
  if (candidates) candidates->Sort();
  return search;
}

// A look at one candidate after the pass: whether it is a plain file, as
// a search for "*.MSG" with the archive attribute finds it. A look that
// fails in itself stops the looks (`failed`), as a failed search ends the
// pass.
struct PlainLook {
  RunState& state;
  DirSearch& search;
  bool failed = false;
  bool operator()(const Text& name) {
    if (failed) return false;
    StopAtBreak(state.os);
    DirEntry entry;
    DosError rc = search.Look(name, &entry);
    if (rc != dos::kOk && rc != dos::kNoMoreFiles) failed = true;
    return rc == dos::kOk && !(entry.attributes & kNotPlain);
  }
};

// The numbering passes over every number that a message (of any kind) or
// another program's work file takes.
bool PassedOver(FolderNumbers::Kind kind) {
  return kind == FolderNumbers::kMessage || kind == FolderNumbers::kWorkFileSpelledOtherwise;
}

}  // namespace

NameNumber MessageNumberOfName(const Text& name) {
  if (auto number = NumberOfName(name)) return NameNumber{*number, Text()};
  return NameNumber{0, "Bad Msg-Filename " + name.substr(0, name.find('.'))};
}

// Hidden and system files and directories are not messages the mailer
// sees. A folder can hold thousands of entries: its names are read in one
// pass, and only then are the candidates looked at, from the highest
// down, until one is a plain file.
int16_t HighestMessageNumber(RunState& state, const Text& folder, FolderNumbers* numbers) {
  FolderNumbers own;
  FolderNumbers& noted = numbers ? *numbers : own;
  Candidates candidates;
  auto search = PassOverFolder(state, folder, &noted, &candidates);
  PlainLook plain{state, *search};
  // Every candidate's number holds a message.
  for (int32_t n = noted.HighestMessageBelow(kHighestMessageNumber + 1); n >= 1 && !plain.failed;
       n = noted.HighestMessageBelow(n))
    if (candidates.AnyOf(n, plain)) return static_cast<int16_t>(n);
  return 1;
}

// The next message goes one above the highest plain message. Every
// number the numbering passes over between two others leads it on alike:
// with all of H+1 to K passed over, H and K give the same next number. So
// the taken numbers are cut into runs of neighbours, and only the
// candidates of the highest run that holds a plain message are looked at,
// from its lowest up, until one is: in a folder whose numbers above the
// messages are all taken by entries the mailer does not see, the look
// ends at the first message it meets, not after thousands.
int32_t FirstNumberToTry(RunState& state, const Text& folder, FolderNumbers* numbers) {
  Candidates candidates;
  auto search = PassOverFolder(state, folder, numbers, &candidates);
  PlainLook plain{state, *search};
  for (int32_t top = numbers->HighestTakenBelow(kHighestMessageNumber + 1); top >= 1 && !plain.failed;
       top = numbers->HighestTakenBelow(top)) {
    int32_t low = top;
    while (low > 1 && PassedOver(numbers->At(low - 1))) --low;
    for (int32_t n = low; n <= top && !plain.failed; ++n)
      if (candidates.AnyOf(n, plain)) return top + 1;
    top = low;
  }
  return 2;  // no plain message: as after 1
}

FolderNumbers::Kind FolderNumbers::At(int32_t number) const {
  if (kinds_.empty() || number < 1 || number > kHighestMessageNumber) return kFree;
  const auto at = static_cast<size_t>(number);
  return static_cast<Kind>((kinds_[at / 4] >> (at % 4 * 2)) & 3);
}

int32_t FolderNumbers::HighestMessageBelow(int32_t number) const { return HighestOfKindBelow(number, kMessage); }

int32_t FolderNumbers::HighestTakenBelow(int32_t number) const {
  return HighestOfKindBelow(number, kWorkFileSpelledOtherwise);
}

// `least` is one of the two kinds with the high bit of their pair set: a
// byte whose four pairs hold none of them is passed over at once (a
// message has both bits set, a work file spelled otherwise the high one).
int32_t FolderNumbers::HighestOfKindBelow(int32_t number, Kind least) const {
  if (kinds_.empty()) return 0;
  int32_t n = std::min(number, kHighestMessageNumber + 1) - 1;
  while (n >= 1) {
    const uint8_t byte = kinds_[static_cast<size_t>(n) / 4];
    const uint8_t held = least == kMessage ? (byte & (byte >> 1) & 0x55) : (byte & 0xAA);
    if (held == 0) {
      n = n / 4 * 4 - 1;
      continue;
    }
    if (At(n) >= least) return n;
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
