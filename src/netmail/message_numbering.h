// Numbers of the stored messages in a netmail folder (N.MSG).
#pragma once

#include <cstdint>

#include "platform/dos.h"

namespace fc {

struct RunState;

// The highest number among the folder's plain *.MSG files, or 1 when none
// is above 0 (so the first new message is 2.MSG). A missing folder gives 1.
int16_t HighestMessageNumber(RunState& state, const Text& folder);

// The number a file name ("17.MSG") holds, its low 16 bits as signed; 0
// and the console line "Bad Msg-Filename " + stem when the stem is not a
// number, which the caller prints.
struct NameNumber {
  int16_t number = 0;
  Text complaint;  // empty for a number
};
NameNumber MessageNumberOfName(const Text& name);

}  // namespace fc
