#include "netmail/stored_message.h"

#include <cstring>
#include <utility>

#include "driver/file_helpers.h"
#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "mailer/held_entries.h"
#include "netmail/fido_address.h"
#include "netmail/message_header.h"
#include "netmail/message_placement.h"
#include "netmail/message_texts.h"
#include "netmail/netmail_request.h"
#include "netmail/report_lines.h"
#include "platform/exit_codes.h"
#include "platform/run_end.h"
#include "support/checked_io.h"
#include "support/program_end.h"

namespace fc {
namespace {

constexpr char kCtrlA = '\x01';
constexpr char kCr = '\r';
// The control lines go out in one PString.
constexpr size_t kControlLinesMax = 255;

// A full disk shows as a short write (run-time error 101); a write that is
// refused otherwise ends the run with its own DOS error.
void WriteBody(RunState& state, NetmailRequest& request, const void* data, size_t n) {
  CheckIo(WriteInFull(state.os.fs, request.MessageFile, std::string_view(static_cast<const char*>(data), n)));
}

// Console line `text`, "L\x94sche " + the message's name, closes and
// deletes the unfinished file (its delete error's German text when that
// fails) and ends the run with `exit_code`.
[[noreturn]] void AbortMessage(RunState& state, NetmailRequest& request, const Text& text, int exit_code) {
  state.os.console.WriteLine(text);
  state.os.console.WriteLine("L\x94sche " + request.MessageFileName);
  state.message_in_progress = nullptr;  // deleted here, once
  FileStatus closed = state.os.fs.Close(request.MessageFile);
  request.MessageFile = kNoHandle;
  CheckIo(closed);
  if (DosError e = state.os.fs.Delete(request.WorkFilePath))
    state.os.console.WriteLine(ErrorText(static_cast<int16_t>(e)));
  EndRun(exit_code);
}

void WriteHeader(RunState& state, NetmailRequest& request, const std::string& header) {
  FileStatus e = WriteInFull(state.os.fs, request.MessageFile, header);
  if (e == dos::kDiskWrite) AbortMessage(state, request, "Fehler beim Schreiben!", exit_code::kBroken);
  CheckIo(e);
}

// The control lines go out through the work buffer in one write.
void WriteControlLines(RunState& state, NetmailRequest& request) {
  Text lines = ControlLines(request, state.os.sys.Now());
  std::memcpy(state.message_work_buffer.data(), lines.data(), lines.size());
  WriteBody(state, request, state.message_work_buffer.data(), lines.size());
}

void CopyReport(RunState& state, NetmailRequest& request) {
  TextLineReader reader(state.os.fs, request.ReportFile);
  Text line;
  bool got = false;
  while (true) {
    CheckIo(reader.Next(&line, &got));
    if (!got) return;
    std::string out = MessageTextLine(line);
    WriteBody(state, request, out.data(), out.size());
  }
}

// Durable and closed before it gets the name the mailer looks for. A
// break that came while it was written ends the run before the rename (the
// writer's exit procedure discards the work file); once the message has
// its name the fax is announced, and a break no longer ends the run: it
// finishes with the exit code it earns, so the batch never tells of a
// stopped run that in fact announced the fax. The mailer's entries follow
// the rename before anything else: a failure after it (the report's
// delete, a console line) no longer costs them, and the next run finds
// the fax announced.
void FinishMessage(RunState& state, NetmailRequest& request) {
  CheckIo(state.os.fs.Flush(request.MessageFile));
  FileStatus closed = state.os.fs.Close(request.MessageFile);
  request.MessageFile = kNoHandle;
  CheckIo(closed);
  FileStatus published = PublishMessageFile(state, request);
  if (published == dos::kFileExists) EndForFullFolder(state.os.console, request);
  CheckIo(published);
  state.os.sys.IgnoreBreaks();
  WriteHeldMailerEntries(state);
}

}  // namespace

// However the run ends (a failed write, a Ctrl-Break at a console line, an
// exhausted heap), a message that has only its work name goes with it.
void RegisterMessageWriterExit(RunState& state) {
  state.exit_chain.Register([&state] {
    if (NetmailRequest* unfinished = std::exchange(state.message_in_progress, nullptr))
      DiscardMessageFile(state, *unfinished);
    state.message_work_buffer.clear();
    state.message_work_buffer.shrink_to_fit();
  });
}

Text ControlLines(const NetmailRequest& request, const DateTime& now) {
  const FidoAddress& orig = request.OrigAddress;
  const FidoAddress& dest = request.DestAddress;
  Text lines;
  lines += kCtrlA + ("INTL " + FormatZoneNetNode(dest) + " " + FormatZoneNetNode(orig)) + kCr;
  if (orig.point != 0) lines += kCtrlA + ("FMPT " + NumberText(orig.point)) + kCr;
  if (dest.point != 0) lines += kCtrlA + ("TOPT " + NumberText(dest.point)) + kCr;
  lines += kCtrlA + ("MSGID: " + FormatFidoAddress(orig) + " " + MsgIdSerial(now)) + kCr;
  lines += kCtrlA + Text("PID: FaxCrier 0.55P\xE1") + kCr;
  lines += kCtrlA + Text("FLAGS FAX") + kCr;
  return Cut(lines, kControlLinesMax);
}

void WriteStoredMessage(RunState& state, NetmailRequest& request, const std::string& header) {
  AllocZeroed(state.os.sys, state.message_work_buffer, kMessageWorkBufferSize);
  WriteHeader(state, request, header);
  WriteControlLines(state, request);
  CopyReport(state, request);
  WriteBody(state, request, "\r\0", 2);
  FinishMessage(state, request);
}


}  // namespace fc
