// The stack's guard. The 32-bit stack lies right above the heap
// (faxcrier.ld): a run whose stack grew past its end would write over the
// heap's blocks and sooner or later return to a wild address. Its lowest
// part is a reserve that the run never uses: the heap and the gate check
// at every call that the stack pointer is above it and that the marks at
// its top are whole, and end the run with run-time error 202 when not;
// the end then runs in the reserve.
#pragma once

#include <cstdint>

namespace fc::dosx {

// Writes the marks at the top of the reserve; once, before main().
void ArmStackGuard();

// Ends the run with run-time error 202, at its caller, when the stack
// reached into the reserve. Within the end of a run that the guard
// raised, only a stack that spent the reserve too ends the process at
// once, with 202 and nothing more.
void CheckStack();

// A CPU fault's end of the run: when its handler left the stack pointer
// in the reserve (the stack ran out, or the fault left it wild), the end
// runs there, as after CheckStack's 202.
void EndInReserveIfThere();

}  // namespace fc::dosx
