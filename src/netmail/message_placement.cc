#include "netmail/message_placement.h"

#include <string_view>

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "netmail/message_header.h"
#include "netmail/message_numbering.h"
#include "netmail/netmail_request.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"

namespace fc {
namespace {

// The writer holds its work file deny-write from its creation until it is
// complete, so that an open denying all to others tells a live work file
// from a dead one. A work file taken over is held deny-all.
constexpr uint8_t kWorkFileMode = dos::kAccessReadWrite | dos::kShareDenyWrite;
constexpr uint8_t kNobodyElseHasIt = dos::kAccessReadWrite | dos::kShareDenyAll;

// The number tried after `number`: the next one, and after the highest the
// lowest, 1.
int32_t NextMessageNumber(int32_t number) { return number >= kHighestMessageNumber ? 1 : number + 1; }

Text MessageName(int32_t number) { return NumberText(number) + ".MSG"; }

// The last component of a path, as spelled.
Text NameOfPath(const Text& path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == Text::npos ? path : path.substr(slash + 1);
}

// Any entry of that name counts, hidden and system files too.
bool NameTaken(RunState& state, const Text& path) {
  DirEntry entry;
  return state.os.fs.Search(path, dos::kAttrAny)->Next(&entry) == dos::kOk;
}

// A complete message ends with 13 0 behind its header. False only when the
// open file surely is not one; a file that cannot be read counts as one.
bool MayBeCompleteMessage(FileSystem& fs, FileHandle handle, int64_t size) {
  if (size < static_cast<int64_t>(kMessageHeaderSize) + 2) return false;
  char tail[2] = {0, 0};
  size_t got = 0;
  // One step a statement: only codes are looked at here.
  if (fs.Seek(handle, size - 2) != dos::kOk) return true;
  if (fs.Read(handle, tail, 2, &got) != dos::kOk || got != 2) return true;
  return tail[0] == '\r' && tail[1] == '\0';
}

// Whether the folder's only entry of `path`'s name, in any case, is the
// one spelled `spelled`: the name as this program writes its work files.
// A file system that tells case apart may hold "18.tmp" beside "18.TMP";
// "18.tmp" is another program's, and so is a name both spell.
bool OnlyEntryIsSpelled(RunState& state, const Text& path, std::string_view spelled) {
  auto search = state.os.fs.Search(path, dos::kAttrAny);
  DirEntry entry;
  int entries = 0;
  bool exact = false;
  while (search->Next(&entry) == dos::kOk) {
    ++entries;
    exact = exact || entry.name == spelled;
  }
  return entries == 1 && exact;
}

// Opens a work file denying all to others and keeps it, emptied, unless it
// may be a complete message (a live run's between its close and its
// rename) or, unless `own_new_file`, it is empty: on the host a new file is
// claimed a moment after it is made, and until then it is another run's
// that only looks unheld. 0 with *handle held; else the open's refusal
// (32: someone has it; 2: it is gone) or 80 when it is left as it is.
// A dead one (not `own_new_file`) is taken over only while it is the
// folder's one entry of its name, spelled as this program spells it (a
// look before the open and one after it, before a byte is changed).
FileStatus TakeOver(RunState& state, const Text& work_path, bool own_new_file, FileHandle* handle) {
  FileSystem& fs = state.os.fs;
  *handle = kNoHandle;
  if (!state.os.sys.ShareModesEnforced()) return dos::kFileExists;  // an open cannot tell who has it
  const Text spelled = NameOfPath(work_path);
  if (!own_new_file && !OnlyEntryIsSpelled(state, work_path, spelled)) return dos::kFileExists;
  if (FileStatus e = fs.Open(work_path, kNobodyElseHasIt, handle); !e.ok()) return e;
  int64_t size = 0;
  // One step a statement: only their codes count here.
  bool keep = own_new_file || OnlyEntryIsSpelled(state, work_path, spelled);
  if (keep) keep = fs.Size(*handle, &size) == dos::kOk;
  keep = keep && (size > 0 || own_new_file) && !MayBeCompleteMessage(fs, *handle, size);
  if (keep) keep = fs.Seek(*handle, 0) == dos::kOk;
  if (keep) keep = fs.Truncate(*handle) == dos::kOk;
  if (keep) return dos::kOk;
  // Nothing was written through this open: its close cannot lose a byte,
  // and the name is passed over whatever it says.
  fs.Close(*handle);
  *handle = kNoHandle;
  return dos::kFileExists;
}

// Another run's look at a work file (for a dead one) holds it a moment:
// an open or a delete that meets it is tried again for a few milliseconds.
constexpr int kLookTries = 20;

bool MetALook(DosError e) { return e == dos::kSharingViolation || e == dos::kAccessDenied; }

// This run made the file, but another run's look came between its
// creation and its claim: once the look is over, the file is this run's.
bool TakeOverOwnNewFile(RunState& state, const Text& work, FileHandle* handle) {
  for (int i = 0; i < kLookTries; ++i) {
    DosError e = TakeOver(state, work, true, handle);
    if (e == dos::kOk) return true;
    if (e != dos::kSharingViolation) return false;
    state.os.sys.SleepMs(1);
  }
  return false;
}

// Deletes a work file this run has let go of; another run may be looking.
void DeleteOwnWorkFile(RunState& state, const Text& work) {
  for (int i = 0; i < kLookTries && MetALook(state.os.fs.Delete(work)); ++i) state.os.sys.SleepMs(1);
}

// How many numbers whose work file the listing shows are tried (for a
// dead one to take over) before such numbers are passed.
constexpr int kWorkFilesTried = 2;

// The work file of a number made and held, or a dead one taken over.
// 80: the file is there (gone again before the look, 2: made anew): held
// by another task (32), no file this run may write (5), or one it leaves
// as it is (80). Any other refusal of the look (too many open files) is no
// taken name but a failure, given as it is.
// A name the listing showed free that is taken now was made since by
// someone else: it is passed, never taken over (`listed_as_ours`: the
// listing showed the work file spelled as this program spells it). A new
// file that another program's name in another case came to stand beside
// is let go again.
FileStatus HoldWorkFile(RunState& state, const Text& work, bool listed_as_ours, FileHandle* handle) {
  for (int tries = 0; tries < 2; ++tries) {
    FileStatus e = state.os.fs.CreateNew(work, kWorkFileMode, handle);
    if (e == dos::kSharingViolation) return TakeOverOwnNewFile(state, work, handle) ? dos::kOk : dos::kFileExists;
    if (e == dos::kOk && !OnlyEntryIsSpelled(state, work, NameOfPath(work))) {
      state.os.fs.Close(*handle);
      *handle = kNoHandle;
      DeleteOwnWorkFile(state, work);
      return dos::kFileExists;
    }
    if (e != dos::kFileExists) return e;
    if (!listed_as_ours) return dos::kFileExists;
    FileStatus taken = TakeOver(state, work, false, handle);
    if (taken == dos::kOk) return dos::kOk;
    if (taken == dos::kSharingViolation || taken == dos::kAccessDenied || taken == dos::kFileExists)
      return dos::kFileExists;
    if (taken != dos::kFileNotFound) return taken;
  }
  return dos::kFileExists;
}

// One number: its work file held, and its N.MSG not there (0); 80 when
// another task has the number; else the failure of the work file's
// creation, or of the open that would take a dead one over.
FileStatus TryNumber(RunState& state, NetmailRequest& request, int32_t number, bool listed_as_ours) {
  FileSystem& fs = state.os.fs;
  Text work = PathInFolder(request.NetmailFolder, WorkFileName(number));
  Text message = PathInFolder(request.NetmailFolder, MessageName(number));
  FileHandle handle = kNoHandle;
  FileStatus e = HoldWorkFile(state, work, listed_as_ours, &handle);
  if (e != dos::kOk) return e;
// N.MSG is tested after that: a task that held N.TMP before may just
  // have renamed it to N.MSG.
  if (NameTaken(state, message)) {
    // Nothing written yet; whether the work file goes is the delete's
    // answer, not the close's.
    fs.Close(handle);
    DeleteOwnWorkFile(state, work);
    return dos::kFileExists;
  }
  request.MessageNumber = number;
  request.MessageFileName = MessageName(number);
  request.WorkFilePath = work;
  request.MessageFile = handle;
  return dos::kOk;
}

}  // namespace

Text PathInFolder(const Text& folder, const Text& name) {
  Text path = folder;
  AppendCharIfMissing(path, '\\');
  return path + name;
}

Text WorkFileName(int32_t number) { return NumberText(number) + ".TMP"; }

// Every number is tried once at most, and only where the folder's listing
// shows no message of it: what the folder holds is read once (with the
// highest number), and once more when another task took a number the
// listing showed free, so a folder of any size costs a few passes over its
// names, not one a number. A number whose work file is there is tried for
// a dead one to take over only the first few times; past those such
// numbers are passed, so that a folder full of work files costs no more.
// A work file spelled otherwise ("18.tmp") is another program's, never
// taken over: its number is passed.
FileStatus CreateMessageFile(RunState& state, NetmailRequest& request, FolderNumbers& listed) {
  // A path ends at its first NUL: with one in the folder text every work
  // file's path would end before its name, at one file for all numbers
  // (made, then found taken, number after number). No message can be
  // placed in such a folder: it is missing.
  if (size_t nul = request.NetmailFolder.find('\0'); nul != Text::npos)
    return FileStatus(dos::kPathNotFound, FileOp::kCreate, std::string_view(request.NetmailFolder).substr(0, nul));
  const int32_t first = request.MessageNumber;
  int32_t number = first < 1 || first > kHighestMessageNumber ? 1 : first;
  bool listed_again = false;
  int work_files_tried = 0;
  for (int32_t tries = 0; tries < kHighestMessageNumber; ++tries, number = NextMessageNumber(number)) {
    StopAtBreak(state.os);
    const FolderNumbers::Kind kind = listed.At(number);
    if (kind == FolderNumbers::kMessage || kind == FolderNumbers::kWorkFileSpelledOtherwise) continue;
    const bool listed_free = kind == FolderNumbers::kFree;
    if (!listed_free && work_files_tried++ >= kWorkFilesTried) continue;
    FileStatus tried = TryNumber(state, request, number, kind == FolderNumbers::kWorkFile);
    if (tried != dos::kFileExists) return tried;  // placed, or failed
    if (listed_free && !listed_again) {
      listed = ListFolderNumbers(state, request.NetmailFolder);
      listed_again = true;
    }
  }
  return dos::kFileExists;
}

FileStatus PublishMessageFile(RunState& state, NetmailRequest& request) {
  int32_t number = request.MessageNumber;
  for (int32_t tries = 0; tries < kHighestMessageNumber; ++tries, number = NextMessageNumber(number)) {
    StopAtBreak(state.os);
    FileStatus e = state.os.fs.Rename(request.WorkFilePath, PathInFolder(request.NetmailFolder, MessageName(number)));
    if (e == dos::kFileExists) continue;  // taken since the work file was made
    if (e != dos::kOk) return e;
    request.MessageNumber = number;
    request.MessageFileName = MessageName(number);
    request.WorkFilePath.clear();  // the message has its name: no work file is left to discard
    return dos::kOk;
  }
  return dos::kFileExists;
}

// The run is ending with its own code, which an abandoned message's close
// must not change: its bytes go with the work file.
void DiscardMessageFile(RunState& state, NetmailRequest& request) {
  if (request.MessageFile != kNoHandle) state.os.fs.Close(request.MessageFile);
  request.MessageFile = kNoHandle;
  if (!request.WorkFilePath.empty()) DeleteOwnWorkFile(state, request.WorkFilePath);
}

void EndForFullFolder(Console& con, const NetmailRequest& request) {
  con.WriteLine("\xFE No free NetMail number in " + PathInFolder(request.NetmailFolder, "") +
                             " - 1 to 32767 are all taken");
  EndRun(exit_code::kNoFreeNumber);
}

}  // namespace fc
