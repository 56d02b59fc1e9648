// The three ways of the gate between the program and real mode (or V86
// mode): each gives Interrupt(), LetInterruptsIn() and the process's end
// of real_mode.h. The start-up code alone picks the way, once (dos_way,
// start.S); real_mode.cc calls the gate of the way it picked.
#pragma once

#include <cstdint>

#include "platform/dos/real_mode.h"

namespace fc::dosx {

struct Gate {
  void (*interrupt)(uint8_t n, Registers& r);
  void (*let_interrupts_in)();
  void (*exit_process)(uint8_t code);  // never returns
};

// The raw switch and the VCPI server (switch_gate.cc), the DPMI host
// (dpmi_gate.cc).
extern const Gate kRawGate, kVcpiGate, kDpmiGate;

}  // namespace fc::dosx
