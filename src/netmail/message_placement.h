// Where a new message goes: a number no file in the folder holds yet, a
// work file N.TMP that reserves it and holds the message while it is
// written, and the N.MSG name once it is complete.
// An existing file is never emptied or replaced, also when several tasks
// of a multi-line system write into one folder at the same moment.
// Message numbers are 1 to 32767: a name above that is no message number
// a mail reader takes.
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"
#include "platform/file_system.h"

namespace fc {

class Console;
struct RunState;
struct NetmailRequest;

inline constexpr int32_t kHighestMessageNumber = 32767;

class FolderNumbers;

// Takes request.MessageNumber as the first candidate (a number above the
// highest: the lowest free one from 1 up) and moves on past every number
// whose N.MSG exists (hidden ones included) or whose work file is there
// and alive; `listed` is what a listing of the folder showed of them
// (HighestMessageNumber's or ListFolderNumbers'), read anew into it when
// another task took a number it showed free. Creates the work file (or
// takes over a dead one), held while the run writes it, and sets
// MessageNumber, MessageFileName, WorkFilePath and MessageFile. Returns dos::kFileExists when every number from 1 to 32767
// is taken, or the failure of a create that failed otherwise (folder
// missing, disk full, denied, no handle left for the look at a work
// file), at the first such failure; a folder text with a NUL in it names
// no folder (3).
FileStatus CreateMessageFile(RunState& state, NetmailRequest& request, FolderNumbers& listed);

// Renames the closed work file to N.MSG. Only a program that does not
// hold work files can have taken the name meanwhile: then it moves on to
// the next number while the name is taken; request.MessageNumber and
// MessageFileName follow. Returns dos::kFileExists when every number is
// taken, the DOS error of a rename that failed otherwise.
FileStatus PublishMessageFile(RunState& state, NetmailRequest& request);

// For a run that ends before the message got its name: closes the work
// file if it is open and deletes it. Failures go unreported; the file is
// no message either way.
void DiscardMessageFile(RunState& state, NetmailRequest& request);

// A folder whose numbers 1 to 32767 are all taken: a console line and exit
// code 251; nothing is written into it.
[[noreturn]] void EndForFullFolder(Console& con, const NetmailRequest& request);

// The folder, a backslash unless it ends in one, then the name.
Text PathInFolder(const Text& folder, const Text& name);

// The work file's name for a message number, the same for every task:
// the number and ".TMP", never ".MSG".
Text WorkFileName(int32_t number);

}  // namespace fc
