// Where a new message goes: a number no file in the folder holds yet, a
// work file N.TMP that reserves it and holds the message while it is
// written, and the N.MSG name once it is complete.
// An existing file is never emptied or replaced, also when several tasks
// of a multi-line system write into one folder at the same moment.
#pragma once

#include "platform/dos.h"

namespace fc {

struct RunState;
struct NetmailRequest;

// Takes request.MessageNumber as the first candidate and moves on past
// every number whose N.MSG exists (hidden ones included) or whose work
// file is there already (another task writing it, or left by a run that
// was killed). Creates the work file and sets MessageNumber,
// MessageFileName, WorkFilePath and MessageFile. Returns the DOS error of
// a create that failed otherwise (folder missing, disk full, denied).
DosError CreateMessageFile(RunState& state, NetmailRequest& request);

// Renames the closed work file to N.MSG. Only a program that does not
// hold work files can have taken the name meanwhile: then it moves on to
// N+1 while the name is taken; request.MessageNumber and MessageFileName
// follow. Returns the DOS error of a rename that failed otherwise.
DosError PublishMessageFile(RunState& state, NetmailRequest& request);

// For a run that ends before the message got its name: closes the work
// file if it is open and deletes it. Failures go unreported; the file is
// no message either way.
void DiscardMessageFile(RunState& state, NetmailRequest& request);

// The folder, a backslash unless it ends in one, then the name.
Text PathInFolder(const Text& folder, const Text& name);

// The work file's name for a message number, the same for every task:
// the number and ".TMP", never ".MSG".
Text WorkFileName(int16_t number);

}  // namespace fc
