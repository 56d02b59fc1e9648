#include "netmail/message_placement.h"

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "netmail/netmail_request.h"

namespace fc {
namespace {

// Every 16-bit number is tried once at most.
constexpr int kNumbersToTry = 65536;

int16_t NextNumber(int16_t number) { return static_cast<int16_t>(static_cast<uint16_t>(number) + 1u); }

Text MessageName(int16_t number) { return NumberText(number) + ".MSG"; }

// Any entry of that name counts, hidden and system files too.
bool NameTaken(RunState& state, const Text& path) {
  DirEntry entry;
  return state.os.fs.Search(path, dos::kAttrAny)->Next(&entry) == dos::kOk;
}

}  // namespace

Text PathInFolder(const Text& folder, const Text& name) {
  Text path = folder;
  AppendCharIfMissing(path, '\\');
  return path + name;
}

Text WorkFileName(int16_t number) { return NumberText(number) + ".TMP"; }

// The work file N.TMP is made only if it does not exist, so of the tasks
// that aim at one number exactly one holds it. N.MSG is tested after that:
// a task that held N.TMP before may just have renamed it to N.MSG.
DosError CreateMessageFile(RunState& state, NetmailRequest& request) {
  int16_t number = request.MessageNumber;
  for (int tries = 0; tries < kNumbersToTry; ++tries, number = NextNumber(number)) {
    Text work = PathInFolder(request.NetmailFolder, WorkFileName(number));
    FileHandle handle = kNoHandle;
    DosError e = state.os.fs.CreateNew(work, dos::kModeCreate, &handle);
    if (e == dos::kFileExists) continue;  // another task writes this number
    if (e != dos::kOk) return e;
    if (NameTaken(state, PathInFolder(request.NetmailFolder, MessageName(number)))) {
      state.os.fs.Close(handle);
      state.os.fs.Delete(work);
      continue;
    }
    request.MessageNumber = number;
    request.MessageFileName = MessageName(number);
    request.WorkFilePath = work;
    request.MessageFile = handle;
    return dos::kOk;
  }
  return dos::kFileExists;
}

DosError PublishMessageFile(RunState& state, NetmailRequest& request) {
  int16_t number = request.MessageNumber;
  for (int tries = 0; tries < kNumbersToTry; ++tries, number = NextNumber(number)) {
    DosError e = state.os.fs.Rename(request.WorkFilePath, PathInFolder(request.NetmailFolder, MessageName(number)));
    if (e == dos::kFileExists) continue;  // taken since the work file was made
    if (e != dos::kOk) return e;
    request.MessageNumber = number;
    request.MessageFileName = MessageName(number);
    return dos::kOk;
  }
  return dos::kFileExists;
}

void DiscardMessageFile(RunState& state, NetmailRequest& request) {
  if (request.MessageFile != kNoHandle) state.os.fs.Close(request.MessageFile);
  request.MessageFile = kNoHandle;
  state.os.fs.Delete(request.WorkFilePath);
}

}  // namespace fc
