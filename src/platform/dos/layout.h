// The numbers of DOS, the CPU and the program's own start-up that the
// DOS platform's assembly and C++ share, each named once: descriptors,
// the ways to protected mode, the start-up's exit codes, the PSP's fields
// and the critical-error handler's bits.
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
// The task that a double fault switches to (handlers.S): a fault whose
// handler could not be entered on the program's stack (under VCPI's
// paging, a stack pointer in no page) still ends the run.
#define SEL_FAULT_TSS 0x50
#define GDT_ENTRIES 11
// Raw and VCPI: the program's IDT, one gate for each of the CPU's 32
// exception vectors (handlers.S).
#define IDT_GATES 32

// dos_way: how the program reached protected mode, chosen once at start.
#define WAY_RAW 0
#define WAY_VCPI 1
#define WAY_DPMI 2

// The exit codes of the start-up: a CPU or mode the program cannot use,
// and too little conventional memory.
#define EXIT_NO_WAY 252
#define EXIT_NO_MEMORY 253


// VCPI: the page directory, the first megabyte's page table and the
// image's, three 4 KiB pages on page boundaries, at the top of the
// program's block. The image's table maps the server's pages from 4 MiB
// on: a page of its own, then the image's memory (VCPI_IMAGE_BASE), so
// that the bytes right below the image are memory as in the other ways.
#define VCPI_TABLE_PARAGRAPHS 0x400
// Without the server's pages for the image: the directory and the first
// megabyte's table alone.
#define VCPI_LOW_TABLE_PARAGRAPHS 0x300
#define VCPI_TABLES_BASE 0x400000
#define VCPI_IMAGE_BASE 0x401000
#define VCPI_PAGES_AT_MOST 128

// Descriptor access bytes (present, privilege 0; a DPMI client ORs its
// own privilege in) and the TSS's busy bit in its access byte, the
// descriptor's byte 5.
#define ACCESS_CODE 0x9A  // code, readable
#define ACCESS_DATA 0x92  // data, writable
#define ACCESS_TSS_BUSY 0x02
#define DESCRIPTOR_ACCESS 5
// An IDT gate's type byte: present, privilege 0, a 32-bit interrupt gate.
#define GATE_INTERRUPT32 0x8E
// A task gate's: present, privilege 0 (the double fault's, handlers.S).
#define GATE_TASK 0x85

// A TSS's fields (the 386's 104 bytes).
#define TSS_CR3 0x1C
#define TSS_EIP 0x20
#define TSS_EFLAGS 0x24
#define TSS_ESP 0x38
#define TSS_ES 0x48
#define TSS_CS 0x4C
#define TSS_SS 0x50
#define TSS_DS 0x54
#define TSS_FS 0x58
#define TSS_GS 0x5C
#define TSS_IO_MAP 0x66
#define TSS_SIZE 0x68

// FAXCRIER.EXE's header, two paragraphs (faxcrier.ld); the image follows
// it in the file: the real-mode part that DOS loads, then the 32-bit part
// that the start-up code reads itself.
#define EXE_HEADER_BYTES 0x20

// The PSP's fields.
#define PSP_ENVIRONMENT 0x2C    // word: the environment's segment (a selector under DPMI)
#define PSP_HANDLE_COUNT 0x32   // word: entries in the handle table
#define PSP_HANDLE_TABLE 0x34   // far pointer (offset, segment): the handle table
#define PSP_TAIL_LENGTH 0x80    // byte: the command tail's length
#define PSP_TAIL 0x81           // the command tail, up to its CR

// The DOS area: the conventional memory through which DOS reads and
// writes the program's bytes once the image lies in extended memory
// (transfer.h): the disk transfer area, the handle table, then the
// transfer buffer, in paragraphs behind the real-mode part.
#define DOS_AREA_DTA 0
#define DOS_AREA_HANDLES 128
#define HANDLE_TABLE_BYTES 256
#define DOS_AREA_FIXED_BYTES 384
#define DOS_TRANSFER_BYTES 0x8000
#define DOS_AREA_PARAGRAPHS ((DOS_AREA_FIXED_BYTES + DOS_TRANSFER_BYTES) / 16)

// The disk transfer area's fields that a directory search fills
// (INT 21h AH=4Eh and 4Fh); DOS keeps its own state in the bytes before.
#define DTA_BYTES 128
#define DTA_ATTRIBUTES 0x15     // byte: the entry's attribute bits
#define DTA_SIZE 0x1A           // dword: the file's size
#define DTA_NAME 0x1E           // the name, NUL-terminated, 13 bytes at most

// INT 24h: the answers DOS allows, in AH on entry, and the handler's
// answers in AL.
#define CRITICAL_MAY_FAIL 0x08
#define CRITICAL_MAY_IGNORE 0x20
#define CRITICAL_IGNORE 0
#define CRITICAL_FAIL 3
