// BREAKIN.COM, for the DOS tests: a resident program that types Ctrl-C
// just after the next program starts. DOSBox leaves a key typed ahead of
// a program to that program; FreeDOS's kernel meets it during the shell's
// EXEC and calls the shell's INT 23h (FreeCOM then asks whether to end the
// batch file), so there the key must come once the program has started.
// Run once, it stays resident, idle; run again, it arms itself and ends.
// When armed, the next INT 21h AX=2523h from a program other than the
// shell that ran it (a program taking INT 23h for itself, as FAXCRIER.EXE
// does at its start; FreeCOM sets its own around each EXEC) goes to DOS
// first, then the Ctrl-C key goes into the keyboard buffer (INT 16h
// AH=05h). It disarms itself then.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x4342, %ax            // "CB": is it resident already?
        int     $0x21
        cmp     $0x4243, %ax
        jne     1f
        mov     %cs:0x16, %bx           // arm it, naming the shell (our parent)
        mov     $0x4343, %ax
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21
1:      mov     $0x3521, %ax
        int     $0x21
        mov     %bx, old21
        mov     %es, old21 + 2
        mov     $0x2521, %ax
        mov     $hook, %dx
        int     $0x21
        mov     $(resident_end - _start + 0x100 + 15) / 16, %dx
        mov     $0x3100, %ax
        int     $0x21

hook:
        cmp     $0x4342, %ax
        jne     1f
        mov     $0x4243, %ax
        iretw
1:      cmp     $0x4343, %ax
        jne     2f
        mov     %bx, %cs:shell_psp
        movb    $1, %cs:armed
        iretw
2:      cmp     $0x2523, %ax
        jne     chain
        cmpb    $0, %cs:armed
        je      chain
        push    %ax
        push    %bx
        mov     $0x62, %ah              // the caller's PSP
        int     $0x21
        cmp     %cs:shell_psp, %bx
        pop     %bx
        pop     %ax
        je      chain
        movb    $0, %cs:armed
        pushfw                          // DOS sets the vector first
        lcallw  *%cs:old21
        push    %ax
        push    %cx
        mov     $0x05, %ah              // Ctrl-C: scan code 2Eh, ASCII 03h
        mov     $0x2E03, %cx
        int     $0x16
        pop     %cx
        pop     %ax
        iretw
chain:
        ljmpw   *%cs:old21

armed:  .byte   0
        .balign 2
shell_psp: .word 0
        .balign 4
old21:  .word   0, 0
resident_end:
