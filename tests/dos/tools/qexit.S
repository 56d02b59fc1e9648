// QEXIT.COM, for the DOS tests on FreeDOS in qemu: ends the virtual
// machine. It flushes DOS's buffers to the disks (INT 21h AH=0Dh), so the
// images hold every file the batch wrote, then writes the errorlevel of
// the last program DOS ran (INT 21h AH=4Dh) to port F4h, where qemu's
// isa-debug-exit device makes qemu exit with (errorlevel << 1) | 1. An odd
// exit status thus says the machine ran to this program's end; without
// the device the program halts.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x0D, %ah              // every dirty buffer to its disk
        int     $0x21
        mov     $0x4D, %ah              // AL = the last program's errorlevel
        int     $0x21
        out     %al, $0xF4
        cli
1:      hlt
        jmp     1b
