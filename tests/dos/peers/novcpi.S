// NOVCPI.COM, for the DOS tests: stays resident over the memory manager
// and refuses every VCPI call (INT 67h AH=DEh answers AH=84h, "function
// not supported"), passing the other INT 67h calls on; after V86ON.COM,
// DOS runs in V86 mode with an expanded memory manager but neither VCPI
// nor DPMI, as under a memory manager with VCPI switched off. The
// handler's segment holds the manager's device name at offset 10, where a
// program looks for it before it calls INT 67h.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        jmp     install

        .balign 16
handler_segment:                        // offset 0 of the handler's segment
        .fill   10, 1, 0
        .ascii  "EMMXXXX0"
handler:
        cmp     $0xDE, %ah
        je      1f
        ljmpw   *%cs:(old_int67 - handler_segment)
1:      mov     $0x84, %ah
        iret
        .balign 4
old_int67:
        .long   0
resident_end:

install:
        mov     $0x3567, %ax
        int     $0x21
        mov     %bx, old_int67
        mov     %es, old_int67 + 2
        mov     %es, %ax
        or      %bx, %ax
        jz      .Lno_manager
        mov     %cs, %ax
        add     $(handler_segment - _start + 0x100) / 16, %ax
        push    %ds
        mov     %ax, %ds
        mov     $(handler - handler_segment), %dx
        mov     $0x2567, %ax
        int     $0x21
        pop     %ds
        mov     %cs:0x2C, %ax           // the environment is not needed resident
        mov     %ax, %es
        mov     $0x49, %ah
        int     $0x21
        movw    $0, %cs:0x2C
        mov     $resident_text, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x3100, %ax
        mov     $(resident_end - _start + 0x100 + 15) / 16, %dx
        int     $0x21
.Lno_manager:
        mov     $no_manager_text, %dx
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4C01, %ax
        int     $0x21

resident_text:
        .ascii  "NOVCPI: VCPI calls refused from now on\r\n$"
no_manager_text:
        .ascii  "NOVCPI: no INT 67h handler; not installed\r\n$"
