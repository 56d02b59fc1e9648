// The stored-message (*.MSG) writer: header, control lines, the report as
// the text, the end bytes 13 0.
#pragma once

#include <string>

#include "platform/dos_terms.h"
#include "platform/system.h"

namespace fc {

struct RunState;
struct NetmailRequest;

inline constexpr size_t kMessageWorkBufferSize = 0x8400;

// Start-up: registers the writer's exit procedure, which discards the
// message in progress (RunState::message_in_progress) and releases the
// work buffer at the end of the run.
void RegisterMessageWriterExit(RunState& state);

// The control lines INTL, FMPT and TOPT (only for a point), MSGID (its
// serial from `now`), PID and FLAGS, each ^A keyword value CR; at most 255
// characters.
Text ControlLines(const NetmailRequest& request, const DateTime& now);

// Writes the whole message into request.MessageFile (created by
// CreateMessageFile), reading the text from request.ReportFile, then gives
// it its N.MSG name. A short header write ends the run with exit code 255
// (the work file deleted), a short write after it with run-time error 101,
// any other file error with a run-time error of its DOS code; the work
// file of a run that ends here goes with the writer's exit procedure.
void WriteStoredMessage(RunState& state, NetmailRequest& request, const std::string& header);

}  // namespace fc
