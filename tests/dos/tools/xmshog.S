// XMSHOG.COM, for the DOS tests: takes every free block of the XMS host
// and ends without giving them back, so that what runs after it in the
// session finds an XMS host with no memory free. XMS blocks outlive the
// program that took them: the session's end (DOSBox) or a new boot
// gives them back. Ends with errorlevel 0 when it took them all, 1
// without an XMS host.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x4300, %ax
        int     $0x2F
        cmp     $0x80, %al
        jne     3f
        mov     $0x4310, %ax
        int     $0x2F
        mov     %bx, entry
        mov     %es, entry + 2
        push    %cs
        pop     %es
        mov     $64, %cx                // no host hands out more blocks than that
1:      push    %cx
        mov     $0x0800, %ax            // the largest free block, in KiB
        xor     %bl, %bl
        lcallw  *entry
        pop     %cx
        test    %ax, %ax
        jz      2f
        mov     %ax, %dx
        mov     $0x0900, %ax            // taken, and kept
        push    %cx
        lcallw  *entry
        pop     %cx
        test    %ax, %ax
        jz      2f
        loop    1b
2:      mov     $0x4C00, %ax
        int     $0x21
3:      mov     $0x4C01, %ax
        int     $0x21

        .balign 4
entry:  .word   0, 0
