// QEXIT.COM, for the DOS tests on FreeDOS in qemu: ends the virtual
// machine. It flushes DOS's buffers to the disks (INT 21h AH=0Dh), so the
// images hold every file the batch wrote, then writes 0 to port F4h,
// where qemu's isa-debug-exit device makes qemu exit with status 1
// ((byte << 1) | 1): a machine that ran to this program's end. The
// errorlevels travel in the batch's files instead: FreeCOM has read the
// last one (INT 21h AH=4Dh, which FreeDOS answers once) before this runs.
// Without the device the program halts.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x0D, %ah              // every dirty buffer to its disk
        int     $0x21
        xor     %al, %al
        out     %al, $0xF4
        cli
1:      hlt
        jmp     1b
