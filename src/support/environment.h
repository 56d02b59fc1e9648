// The operating environment shown in the banner's second line: the DOS
// version and the multitasker or foreign system the program runs under.
// Nothing else reads it; the program never behaves differently for it.
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"
#include "platform/system.h"

namespace fc {

struct RunState;

// The values of RunState::MultitaskerKind.
namespace multitasker {
enum : uint8_t {
  None = 0,
  DESQview = 1,         // 2.26 or later
  TopView = 2,          // or anything answering TopView's version query
  OS2 = 3,              // its DOS box
  WindowsEnhanced = 4,
  DoubleDOS = 5,
  WindowsStandard = 6,  // real or standard mode
  TaskSwitcher = 7,     // the DOS 5.0 one or a compatible
  MultiDosPlus = 8,
  VMiX = 9,
  WindowsNT = 10,       // its DOS box
};
}  // namespace multitasker

// Start-up: runs the probes in their fixed order; the first that finds its
// environment decides. Stores MultitaskerKind (None when none answers).
void DetectMultitasker(RunState& state);

// The version of the multitasker `kind` (major in the high byte, minor in
// the low one), 0 when none is known. Asks the probes again on every call.
uint16_t MultitaskerVersion(EnvironmentProbes& probes, uint8_t kind);

// "Novell DOS " and the VER variable, or "DOS " major "." minor; at most
// 50 characters.
Text DosVersionText(System& sys);

// Writes the rest of the banner's second line and ends it: the DOS text
// and " + " (not under OS/2 or Windows NT), then the environment's text.
void ShowEnvironmentLine(RunState& state);

}  // namespace fc
