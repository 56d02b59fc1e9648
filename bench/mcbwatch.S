// MCBWATCH.COM, for `make bench`: a resident DOS program that records the
// memory-control blocks as DOS holds them at the moment the next program
// ends. It hooks INT 21h; when a program calls AH=4Ch, it writes the
// ending program's PSP segment and then every block of DOS's chain
// (segment, owner, size in paragraphs: three words each) to E:\MCB.DAT,
// and passes the call on. The bench reads the blocks the program owns
// from there, not from the program's own arithmetic.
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
        cmp     $0x4C, %ah
        jne     chain
        pusha
        push    %ds
        push    %es
        push    %cs
        pop     %ds
        mov     $0x62, %ah              // the ending program's PSP
        int     $0x21
        mov     %bx, records
        mov     $records + 2, %di
        mov     $0x52, %ah              // DOS's list of lists: the first MCB before it
        int     $0x21
        mov     %es:-2(%bx), %ax
        mov     $512, %cx               // a guard against a broken chain
1:      mov     %ax, %es
        mov     %ax, (%di)
        mov     %es:1, %dx
        mov     %dx, 2(%di)
        mov     %es:3, %dx
        mov     %dx, 4(%di)
        add     $6, %di
        cmpb    $0x5A, %es:0            // 'Z': the last block
        je      2f
        add     %dx, %ax
        inc     %ax
        loop    1b
2:      push    %cs
        pop     %es
        mov     $0x3C00, %ax            // create E:\MCB.DAT
        xor     %cx, %cx
        mov     $name, %dx
        int     $0x21
        jc      3f
        mov     %ax, %bx
        mov     %di, %cx
        sub     $records, %cx
        mov     $records, %dx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21
3:      pop     %es
        pop     %ds
        popa
chain:
        ljmp    *%cs:old21

old21:  .long   0
name:   .asciz  "E:\\MCB.DAT"
records:
        .fill   6 * 512 + 2, 1, 0
resident_end:
