// The DOS program's descriptors and the numbers its start-up code and
// gates share, for the assembly files and for C++ alike.
//
// Raw and VCPI: the program's own GDT (start.S), these selectors.
// DPMI: the host's LDT; the start-up code asks the host for three
// descriptors (code, data, the first megabyte) and keeps their selectors
// in dos_sel_code, dos_sel_data and dos_sel_flat, which the other ways
// set to the constants below.
#pragma once

#define SEL_CODE32 0x08
#define SEL_DATA32 0x10
#define SEL_CODE16 0x18
#define SEL_DATA16 0x20
#define SEL_FLAT 0x28
#define SEL_TSS 0x30
// VCPI: the server's three descriptors (DE01h fills them); the first is
// the code segment of its protected-mode entry.
#define SEL_VCPI 0x38
#define GDT_ENTRIES 10

// dos_way: how the program reached protected mode, chosen once at start.
#define WAY_RAW 0
#define WAY_VCPI 1
#define WAY_DPMI 2

// The exit codes of the start-up: a CPU or mode the program cannot use,
// and too little conventional memory.
#define EXIT_NO_WAY 252
#define EXIT_NO_MEMORY 253


// VCPI: the page directory and the first megabyte's page table, two 4 KiB
// pages on page boundaries, at the top of the program's block.
#define VCPI_TABLE_PARAGRAPHS 0x300

// The PSP's fields that the start-up code reads.
#define PSP_ENVIRONMENT 0x2C  // the environment's segment (a selector under DPMI)
