// Ending the run is a service of the platform, so that the program above it
// needs neither exceptions nor unwinding.
//
// The program runs its main sequence through RunProgram() and says with
// SetRunFinisher() how a run finishes: its finisher runs the exit
// procedures, writes the run-time error line and gives the exit status. A
// run ends in one of three ways: the main sequence returns (exit code 0),
// EndRun()/EndRunByBreak() with an exit code, or RaiseRuntimeError() with an
// error number (also 203 for an exhausted heap; RaiseFileFailure() for one
// that a file operation's failure raised, which the finisher gets too). In every case the
// finisher is called once for that end, at the place where the end was
// raised, before anything is unwound; so the exit procedures find the
// program exactly as it stood (a message half written, its work file open).
//
// Host and in-memory platform: after the finisher, the end unwinds to
// RunProgram(), which returns the status. Outside RunProgram() (unit tests
// that call one piece of the program) EndRun() only throws RunEnd, which
// the test may catch. DOS: after the finisher the process ends with
// INT 21h function 4Ch; nothing returns.
//
// While the finisher runs, no end starts another end. An end raised then
// (a Ctrl-Break that a console operation of an exit procedure meets, which
// still shows "^C"; an exit procedure that ends the run itself) abandons
// only the exit procedure that raised it, and the finisher is called again
// with the first end, so it carries on with the rest of the chain and the
// end in force keeps its exit code and its error line. A finisher must
// therefore take each exit procedure off its chain before calling it.
// On the host the abandoned procedure unwinds back into the platform's
// finishing loop; on DOS the finisher is called again from where the end
// was raised and the abandoned frames are never returned to.
#pragma once

#include <cstdint>

namespace fc {

class FileStatus;

struct RunEnd {
  int code = 0;                   // the process exit code, 0-255
  bool runtime_error = false;     // true: write the run-time error line
  const void* address = nullptr;  // where a run-time error was raised
  // The file operation's failure that raised the run-time error, where one
  // did; it lives where the end was raised, so it is there for as long as
  // the finisher is called for this end.
  const FileStatus* file_failure = nullptr;
};

// How a run finishes: runs the exit procedures, writes the run-time error
// line, gives the process status. `context` is what SetRunFinisher got.
using RunFinisher = int (*)(void* context, const RunEnd& end);

// The finisher of the runs that follow; without one an end gives its code.
void SetRunFinisher(RunFinisher finisher, void* context);

// Runs main_sequence(context) as the whole run: gives the exit status of
// its end (host and memory; on DOS the process ends inside when the run is
// ended early). A main sequence that returns ends with exit code 0.
int RunProgram(void (*main_sequence)(void* context), void* context);

// Ends the run with an exit code (an errorlevel of the program's table).
[[noreturn]] void EndRun(int code);

// Ends the run after a Ctrl-Break (exit code 255).
[[noreturn]] void EndRunByBreak();

// Ends the run as a run-time error: the exit code is the error number and
// the error line names the caller's code address.
[[noreturn]] void RaiseRuntimeError(int number);

// The same, raised on behalf of a caller: the error line names `address`,
// the return address that a checking helper took of its own caller, so
// that every place that meets an error shows its own address.
[[noreturn]] void RaiseRuntimeErrorAt(int number, const void* address);

// A run-time error that a file operation's failure raised: `failure`
// says which operation on which file and why, for the finisher to tell.
// `number` is the error the run ends with, which may be another than the
// failure's own code (a message that could not be created ends as 103).
[[noreturn]] void RaiseFileFailure(int number, const FileStatus& failure);
[[noreturn]] void RaiseFileFailureAt(int number, const FileStatus& failure, const void* address);

}  // namespace fc
