// What the command line asks of the program beyond the DOS program's
// parameters: the Linux program's own options, which its platform takes
// out of the command line before the parameters are counted, and reports
// here as values for the program to act on. DOS has none of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_terms.h"

namespace fc {

// One file that a run changed, as the overlay of a dry run kept it. A file
// the run renamed appears twice: under its old name, gone, and under its
// new name.
struct FileChange {
  Text path;               // the full DOS path (FullPath) of the name the run first used
  bool existed = false;    // before the run
  std::string before;      // its contents before the run
  bool exists = false;     // after the run
  std::string after;       // its contents after the run
  // A file that is gone after the run: what it last held, and the name it
  // was renamed to, if that is how it went.
  std::string last_contents;
  Text renamed_to;
  // A large file is told by the part around what the run changed: the
  // texts above then hold the file from byte `from` on (what lies in front
  // is the same before and after) and may stop short of its end. The
  // sizes are the whole file's; -1: the size of the text.
  int64_t from = 0;
  int64_t before_size = -1;
  int64_t after_size = -1;
  int64_t BeforeSize() const { return before_size >= 0 ? before_size : from + static_cast<int64_t>(before.size()); }
  int64_t AfterSize() const { return after_size >= 0 ? after_size : from + static_cast<int64_t>(after.size()); }
};

// The changes a dry run kept instead of writing them, in the order in
// which the run first changed each file.
class ChangeList {
 public:
  virtual ~ChangeList() = default;
  virtual std::vector<FileChange> Changes() const = 0;
};

struct RunOptions {
  enum class Request {
    kRun,      // the DOS program's run
    kHelp,     // --help: the usage text and where the manual is
    kVersion,  // --version: the name and the version
    kRefuse,   // a word that looks like an option and is none: refusal, exit code 1
  };
  Request request = Request::kRun;
  // --dry-run: the run's files are the real ones, behind an overlay that
  // keeps every write, create, rename and delete in memory; these are its
  // changes. Null for a run that writes.
  const ChangeList* dry_run = nullptr;
  // --check: a dry run that checks the settings (the drive map, the task,
  // the files the run needs) for a service before it takes its flag: no
  // summary, one line on standard error, the run's exit code.
  bool check = false;
  // kRefuse: the line that says what was typed and what the options are.
  std::string refusal = {};
};

}  // namespace fc
