// CRITERR.COM, for the DOS tests: a resident program that makes one open
// meet a critical error, as a drive that is not ready makes DOS's. Run
// once, it stays resident, idle; run again, it arms itself and ends. When
// armed, the next INT 21h AH=3Dh or 6Ch (open) of a name on D: calls
// INT 24h as DOS does (a disk error on D:, "drive not ready", Fail, Retry
// and Ignore allowed); the shell's own opens on other drives pass (FreeCOM
// opens the batch file and a redirection's file through INT 21h). If the
// handler answers Fail, the open fails with 83 ("fail on INT 24h") and
// the AH=59h that follows answers 21 ("drive not ready"); any other answer
// lets the open go on as if nothing had happened, so a test sees it. It
// disarms itself at that open either way.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x4352, %ax            // "CR": is it resident already?
        int     $0x21
        cmp     $0x5243, %ax
        jne     1f
        mov     $0x4353, %ax            // arm it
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
        cmp     $0x4352, %ax
        jne     1f
        mov     $0x5243, %ax
        iretw
1:      cmp     $0x4353, %ax
        jne     2f
        movb    $1, %cs:armed
        iretw
2:      cmp     $0x59, %ah
        jne     3f
        cmpb    $0, %cs:failed
        je      chain
        movb    $0, %cs:failed
        mov     $21, %ax                // drive not ready
        mov     $0x0B05, %bx            // class: media, action: ignore
        mov     $2, %ch                 // locus: block device
        iretw
3:      cmp     $0x3D, %ah
        je      4f
        cmp     $0x6C, %ah              // the extended open too
        jne     chain
4:
        cmpb    $0, %cs:armed
        je      chain
        push    %bx                     // the name: DS:DX, DS:SI for 6Ch
        mov     %dx, %bx
        cmp     $0x6C, %ah
        jne     5f
        mov     %si, %bx
5:      cmpb    $':', 1(%bx)
        jne     6f
        push    %ax
        mov     (%bx), %al
        or      $0x20, %al
        cmp     $'d', %al
        pop     %ax
        pop     %bx
        jne     chain
        jmp     7f
6:      pop     %bx
        jmp     chain
7:      movb    $0, %cs:armed
        push    %ax
        push    %di
        push    %bp
        push    %si
        mov     $0x3803, %ax            // Fail, Retry, Ignore allowed; drive D:
        mov     $2, %di                 // drive not ready
        mov     %cs, %bp
        mov     $hook, %si
        int     $0x24
        cmp     $3, %al
        pop     %si
        pop     %bp
        pop     %di
        pop     %ax
        jne     chain
        movb    $1, %cs:failed
        mov     $83, %ax
        // The caller's flags with CF set, as DOS returns an error.
        push    %bp
        mov     %sp, %bp
        orb     $1, 6(%bp)
        pop     %bp
        iretw
chain:
        ljmpw   *%cs:old21

armed:  .byte   0
failed: .byte   0
        .balign 4
old21:  .word   0, 0
resident_end:
