// CALLCNT.COM, for `make bench`: a resident DOS program that counts the
// INT 21h calls made after it, by function (AH), and writes the 256
// counts (a word each) to E:\CALLS.DAT when the next program ends with
// AH=4Ch. Its own calls there are not counted. Under every way to
// protected mode the program's DOS calls reach real mode's INT 21h
// vector, and so this hook, once each.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x3521, %ax            // the INT 21h vector now in force
        int     $0x21
        mov     %bx, old21
        mov     %es, old21 + 2
        mov     $0x2521, %ax            // ours in its place
        mov     $hook, %dx
        int     $0x21
        mov     $(resident_end - _start + 0x100 + 15) / 16, %dx
        mov     $0x3100, %ax            // stay resident
        int     $0x21

hook:
        cmpb    $0, %cs:busy            // a call of the hook's own
        jne     chain
        push    %bx
        mov     %ah, %bl
        xor     %bh, %bh
        shl     $1, %bx
        incw    %cs:counts(%bx)
        pop     %bx
        cmp     $0x4C, %ah
        jne     chain
        movb    $1, %cs:busy
        pusha
        push    %ds
        push    %es
        push    %cs
        pop     %ds
        mov     $0x3C00, %ax            // create E:\CALLS.DAT
        xor     %cx, %cx
        mov     $name, %dx
        int     $0x21
        jc      1f
        mov     %ax, %bx
        mov     $512, %cx
        mov     $counts, %dx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21
1:      pop     %es
        pop     %ds
        popa
        movb    $0, %cs:busy
chain:
        ljmp    *%cs:old21

old21:  .long   0
busy:   .byte   0
name:   .asciz  "E:\\CALLS.DAT"
        .p2align 1
counts:
        .fill   512, 1, 0
resident_end:
