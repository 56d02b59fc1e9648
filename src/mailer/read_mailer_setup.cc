#include "mailer/read_mailer_setup.h"

#include "driver/file_helpers.h"
#include "driver/file_wait.h"
#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/mailer_kind.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/byte_codec.h"
#include "support/checked_io.h"

namespace fc {
namespace {

Text SystemPathOf(RunState& state, MailerKind kind) {
  Text value = Cut(state.os.sys.GetEnv(Text(TextsOf(kind).env_var)), kMailerPathMax);
  return Cut(state.os.fs.FullPath(WithTrailingBackslash(UpperText(value))), kMailerPathMax);
}

Text DirectoryField(std::string_view record, size_t off) {
  using setup_field::kPathWidth;
  return Cut(WithTrailingBackslash(TrimRightNuls(GetChars(record, off, kPathWidth))), kPathWidth);
}

[[noreturn]] void NoSetupFile(RunState& state, const MailerTexts& texts, DosError search) {
  const auto& lines = search == dos::kPathNotFound ? texts.path_invalid : texts.setup_missing;
  for (std::string_view line : lines) state.os.console.WriteLine(line);
  EndRun(exit_code::kStopped);
}

// The mailer and other tasks may hold the file; read-only, deny-none opens
// only meet a refusal from someone who denies reading. At a terminal that
// is waited out as long as it lasts (Ctrl-Break still ends the run);
// without one the wait is bounded and then ends as a missing setup file.
FileHandle OpenSetupFile(RunState& state, const MailerTexts& texts, const Text& path) {
  FileHandle handle = kNoHandle;
  FileStatus e = WaitWhileHeld(state, path, SetupFileWait(),
                             [&] { return state.os.fs.Open(path, dos::kModeReadDenyNone, &handle); });
  if (e == dos::kSharingViolation) NoSetupFile(state, texts, dos::kFileNotFound);
  CheckIo(e);
  return handle;
}

// The four fields of a setup record (at least kSetupRecordSize bytes).
void DecodeSetupRecord(std::string_view record, MailerSetup& setup) {
  using namespace setup_field;
  setup.HistoryPath = DirectoryField(record, kHistoryPath);
  setup.NetmailPath = DirectoryField(record, kNetmailPath);
  setup.MainAddress.zone = GetU16(record, kMainAddress);
  setup.MainAddress.net = GetU16(record, kMainAddress + 2);
  setup.MainAddress.node = GetU16(record, kMainAddress + 4);
  setup.MainAddress.point = GetU16(record, kMainAddress + 6);
  setup.SysopName = TrimRightNuls(GetChars(record, kSysopName, kSysopNameWidth));
}

}  // namespace

namespace {

template <typename Exists>
Text FirstSetupFile(Exists exists, MailerKind kind, const Text& system_path, uint8_t task_number) {
  const MailerTexts& t = TextsOf(kind);
  Text base(t.setup_base), ext(t.setup_ext);
  Text per_task = system_path + base + NumberText(task_number) + ext;
  if (exists(per_task)) return per_task;
  if (exists(base + ext)) return base + ext;
  return system_path + base + ext;
}

}  // namespace

Text FindSetupFile(FileSystem& fs, MailerKind kind, const Text& system_path, uint8_t task_number) {
  return FirstSetupFile([&](const Text& path) { return FileExists(fs, path); }, kind, system_path, task_number);
}

Text FindSetupFile(RunState& state, MailerKind kind, const Text& system_path, uint8_t task_number) {
  return FirstSetupFile([&](const Text& path) { return FileExists(state, path); }, kind, system_path, task_number);
}

MailerSetup ReadMailerSetup(RunState& state, MailerKind kind) {
  const MailerTexts& t = TextsOf(kind);
  MailerSetup setup;
  setup.kind = kind;
  setup.SystemPath = SystemPathOf(state, kind);

  DosError search = dos::kOk;
  if (!FileExists(state, FindSetupFile(state, kind, setup.SystemPath, state.TaskNumber), &search)) NoSetupFile(state, t, search);
  // Whichever candidate was found, the file read is the system directory's.
  FileSystem& fs = state.os.fs;
  Text path = setup.SystemPath + Text(t.setup_base) + Text(t.setup_ext);
  FileHandle file = OpenSetupFile(state, t, path);
  std::string record = ReadExact(fs, file, kSetupRecordSize);
  CheckedClose(fs, file);
  DecodeSetupRecord(record, setup);
  return setup;
}

}  // namespace fc
