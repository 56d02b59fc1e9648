// Numbers of the stored messages in a netmail folder (N.MSG).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/dos_terms.h"

namespace fc {

struct RunState;

class FolderNumbers;

// The highest number among the folder's plain *.MSG files, or 1 when none
// is above 0 (so the first new message is 2.MSG). A missing folder gives 1.
// With `numbers`, the same pass over the folder notes all its names there,
// as ListFolderNumbers does. A break that arrives meanwhile ends the run.
int16_t HighestMessageNumber(RunState& state, const Text& folder, FolderNumbers* numbers = nullptr);

// The number the numbering of a new message starts from: one above the
// highest number among the folder's plain *.MSG files (above 32767 the
// numbering goes on from 1), or 2 when there is none, or a number that
// leads the numbering to the same message: one past the run of taken
// numbers the highest lies in. The same pass over the folder notes all its
// names in `numbers`, as ListFolderNumbers does; the attributes are read
// only of the few candidates that decide. A break that arrives meanwhile
// ends the run.
int32_t FirstNumberToTry(RunState& state, const Text& folder, FolderNumbers* numbers);

// The number a file name ("17.MSG") holds, its low 16 bits as signed; 0
// and the console line "Bad Msg-Filename " + stem when the stem is not a
// number, which the caller prints.
struct NameNumber {
  int16_t number = 0;
  Text complaint;  // empty for a number
};
NameNumber MessageNumberOfName(const Text& name);

// What one listing of a netmail folder shows of each number 1 to 32767:
// a message that holds it (any entry whose name is a .MSG of that number,
// "$7FFF.MSG" and "017.MSG" too, hidden, a directory or a dangling link
// alike) and an entry named as its work file ("17.TMP" in any case; as
// this program spells it, "17.TMP", it may be a work file of its own).
// Two bits a number (8 KiB, taken at the first name noted), as the DOS
// program's heap is conventional memory: what matters most of a number is
// kept.
class FolderNumbers {
 public:
  // Stronger kinds are higher: a message outweighs a work file. A work
  // file spelled otherwise ("17.tmp") is another program's file, which no
  // run of this one wrote.
  enum Kind : uint8_t { kFree = 0, kWorkFile = 1, kWorkFileSpelledOtherwise = 2, kMessage = 3 };
  Kind At(int32_t number) const;
  // The highest number below `number` that a message holds, 0 where none
  // does: four numbers a byte are passed over at once where the byte
  // holds no message, so that a walk down a sparse folder costs little.
  int32_t HighestMessageBelow(int32_t number) const;
  // The same for a message or a work file spelled otherwise, the numbers
  // that the numbering passes over.
  int32_t HighestTakenBelow(int32_t number) const;
  // Takes note of one name of the folder.
  void Note(std::string_view name);

 private:
  // The highest number below `number` of kind `least` or above.
  int32_t HighestOfKindBelow(int32_t number, Kind least) const;
  void Raise(int32_t number, Kind kind);
  std::vector<uint8_t> kinds_;
};

// The folder's numbers from one listing, by name alone: no entry's
// attributes are read, so a folder of any size costs one pass over its
// names. A break that arrives meanwhile ends the run. A missing folder
// shows no numbers.
FolderNumbers ListFolderNumbers(RunState& state, const Text& folder);

}  // namespace fc
