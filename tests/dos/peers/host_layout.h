// DPMIHOST.EXE's numbers that its assembly and its C++ share: the GDT's
// selectors, the client's privilege, the sizes of its tables and stacks,
// the exit code of a client ended by the host.
#pragma once

// The GDT. The host runs at privilege 0 in segments based at its own
// paragraph (offsets are the .COM's offsets); the client at privilege 3
// in descriptors of the LDT.
#define SEL_CODE32 0x08   // the host's code
#define SEL_DATA32 0x10   // the host's data and stack, limit 4 GiB (reaches every linear address)
#define SEL_CODE16 0x18   // 64 KiB code and data for the way back to real mode
#define SEL_DATA16 0x20
#define SEL_FLAT 0x28     // base 0, limit 4 GiB (the VCPI server's switch asks DS to be this)
#define SEL_TSS 0x30
#define SEL_LDT 0x38
#define SEL_VCPI 0x40     // the VCPI server's three (DE01h)
#define SEL_CODE3 0x5B    // the host's code at the client's privilege: the stubs a client returns to
#define SEL_DATA3 0x63    // the locked stack for exception handlers
#define GDT_ENTRIES 13

#define LDT_ENTRIES 256
#define HOST_STACK_BYTES 3072     // privilege 0, for every entry from the client
#define LOCKED_STACK_BYTES 4096   // the exception handlers' stack
#define PRIVATE_PARAGRAPHS 0x40   // asked of the client: its real-mode stack while the host calls real mode
#define SAVED_VECTORS 32          // real-mode vectors a client sets through 0201h, put back at its end
#define REFUSALS_KEPT 8

// A client ended by the host (a CPU exception it left to the host, an
// unusable stack or exception frame) ends with this errorlevel, which
// neither FaxCrier nor the batches' LEVEL254.COM ends with.
#define EXIT_CLIENT_FAULT 240

// The status call for the tests: INT 2Fh AX=STATUS_CALL answers
// AX=STATUS_SIGNATURE, BX the refused calls, CX the clients run, ES:DI
// the kept refusals (each the function's AX, then the error).
#define STATUS_CALL 0xFA00
#define STATUS_SIGNATURE 0x4450

// Host modes.
#define MODE_RAW 0
#define MODE_VCPI 1

// A20 as the host found it in real mode and what it did.
#define A20_UNTOUCHED 0
#define A20_XMS 1
#define A20_BIOS 2
#define A20_PORT92 3

// Real-mode calls (rm_kind): an interrupt through the vector table, a far
// call with a RETF frame, a far call with an IRET frame.
#define RM_INTERRUPT 0
#define RM_FAR_CALL 1
#define RM_IRET_CALL 2
