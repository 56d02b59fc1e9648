// TASK, the task of a multi-line system, read once at start-up: its text
// names the report file (ZF<text>.TMP), its number the mailer's files of
// the task and the history entry's task byte.
#pragma once

#include <string_view>

namespace fc {

struct RunState;

// Whether DOS can take the text as part of a file name: no drive, no
// directory, no dot that would give the name a second extension, no
// wildcard, none of the characters DOS reserves (" + , ; < = > [ ] |)
// and no control character. An empty text is one.
bool IsPlainNamePart(std::string_view text);

// Sets TaskText to TASK as set (empty when unset), and TaskPresent and
// TaskNumber from it: the platform's integer conversion, low 8 bits (300
// gives 44); unset, empty or invalid: false, 0. A text that cannot be part
// of a file name, or one of more than six characters (the report's name,
// "ZF" and the text, would not fit DOS's eight), ends the run here, with
// exit code 1, before anything is written.
void ReadTaskNumber(RunState& state);

}  // namespace fc
