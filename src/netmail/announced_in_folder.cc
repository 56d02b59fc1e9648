#include "netmail/announced_in_folder.h"

#include <string>

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/switches.h"
#include "driver/text.h"
#include "mailer/announced_once.h"
#include "mailer/select_mailer.h"
#include "netmail/compose_netmail.h"
#include "netmail/fax_report.h"
#include "netmail/message_header.h"
#include "netmail/message_numbering.h"
#include "netmail/message_placement.h"
#include "netmail/report_lines.h"
#include "support/byte_codec.h"

namespace fc {
namespace {

// Enough for the header, the control lines and the report of a netmail of
// this program; a longer message is none of them.
constexpr size_t kMessageLookBytes = 4096;

// The text of the fax's netmail as the writer copies it from the report.
std::string MessageTextOf(const ReceivedFax& fax) {
  const Text report = ReportText(fax);
  std::string text;
  for (size_t from = 0; from < report.size();) {
    size_t end = report.find("\r\n", from);
    if (end == Text::npos) end = report.size();
    text += MessageTextLine(report.substr(from, end - from));
    from = end + 2;
  }
  return text;
}

// The first bytes of a message file; empty when it cannot be read now
// (held, refused, gone).
std::string StartOfMessage(RunState& state, const Text& path) {
  FileSystem& fs = state.os.fs;
  FileHandle file = kNoHandle;
  if (fs.Open(path, dos::kModeReadDenyNone, &file) != dos::kOk) return {};
  std::string bytes(kMessageLookBytes, '\0');
  size_t got = 0;
  if (fs.Read(file, bytes.data(), bytes.size(), &got) != dos::kOk) got = 0;
  fs.Close(file);
  bytes.resize(got);
  return bytes;
}

}  // namespace

bool IsNetmailOfFax(std::string_view message, const ReceivedFax& fax) {
  if (message.size() < kMessageHeaderSize) return false;
  if (TrimRightNuls(GetChars(message, msg::kFromUserName, msg::kUserNameWidth)) != "FaxCrier") return false;
  if (TrimRightNuls(GetChars(message, msg::kSubject, msg::kSubjectWidth)) != Cut(fax.FaxFilePath, msg::kSubjectChars))
    return false;
  return message.substr(kMessageHeaderSize).find(MessageTextOf(fax)) != std::string_view::npos;
}

void EndIfNetmailTellsOfFax(RunState& state) {
  if (!InboundHistoryAsked(state.switches) || !SwitchPresent(state.switches, Switch::kNetmail)) return;
  MailerKind kind = ChooseMailer(state.os.sys, state.switches);
  if (kind == MailerKind::kNone) return;
  const Text folder = NetmailFolderOf(state, MailerSetupOnce(state, kind));
  // By name alone: a folder of any size costs one pass over its names.
  FolderNumbers numbers = ListFolderNumbers(state, folder);
  size_t looked = 0;
  for (int32_t n = numbers.HighestMessageBelow(kHighestMessageNumber + 1); n >= 1 && looked < kRecentMessages;
       n = numbers.HighestMessageBelow(n)) {
    ++looked;
    Text path = UpperText(PathInFolder(folder, NumberText(n) + ".MSG"));
    if (IsNetmailOfFax(StartOfMessage(state, path), state.fax)) EndAsAnnouncedBefore(state, path);
  }
}

}  // namespace fc
