// The layout of dos_gate_block, the register block that the C++ side of
// the raw and VCPI gates (switch_gate.cc) fills and gate.S hands to the
// interrupt; switch_gate.cc asserts its struct against every offset.
#pragma once

#define G_EAX 0
#define G_EBX 4
#define G_ECX 8
#define G_EDX 12
#define G_ESI 16
#define G_EDI 20
#define G_EBP 24
#define G_DS 28
#define G_ES 30
#define G_FLAGS 32
#define G_INT 34      // the interrupt's number
#define G_DIRECT 35   // nonzero: call G_VECTOR as given
#define G_VECTOR 36   // the far address called (offset, then segment)
#define G_SIZE 40
