// The real-mode start of FAXCRIER.EXE: checks the CPU, gives DOS back the
// memory the program does not use, installs the Ctrl-Break and
// critical-error handlers, sets up the descriptors and switches to 32-bit
// protected mode, where dos_start32 runs main() (dos_start.cc).
//
// DOS starts an EXE with DS = ES = the PSP and CS = the image's paragraph;
// the header sets SS:SP to the real-mode stack at the start of the image.

#include "platform/dos/selectors.h"

        .section .low.text, "ax"
        .code16
        .globl dos_start16
dos_start16:
        cld
        mov     %ds, %bx                // the PSP
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %bx, dos_psp_segment

        // An 8086 keeps FLAGS bits 12-15 set, a 286 in real mode clear;
        // only a 386 or later lets a program change them.
        pushfw
        popw    %cx
        mov     %cx, %ax
        and     $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lnot_386
        mov     %cx, %ax
        or      $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        test    $0x7000, %ax
        jz      .Lnot_386

        // A 386 whose CR0.PE is set runs DOS in virtual-8086 mode (a memory
        // manager, a Windows DOS box): no raw switch is possible there.
        smsw    %ax
        test    $1, %al
        jnz     .Lv86

        // Keep only the PSP, the image, its zeroed data, heap and stack.
        mov     %cs, %bx
        sub     dos_psp_segment, %bx
        add     $__memory_paragraphs, %bx
        mov     dos_psp_segment, %es
        mov     $0x4A, %ah
        int     $0x21
        jc      .Lno_memory
        push    %cs
        pop     %es

        // Ctrl-Break only notes that it came; a critical error fails the
        // call that met it (handlers.S).
        mov     $0x2523, %ax
        mov     $dos_break_handler, %dx
        int     $0x21
        mov     $0x2524, %ax
        mov     $dos_critical_error_handler, %dx
        int     $0x21

        // The descriptors are based at the image's paragraph.
        xor     %eax, %eax
        mov     %cs, %ax
        mov     %ax, dos_real_entry + 2
        shl     $4, %eax
        mov     %eax, dos_image_base
        mov     $dos_gdt + SEL_CODE32, %si
        mov     $4, %cx
1:      mov     %ax, 2(%si)
        ror     $16, %eax
        mov     %al, 4(%si)
        ror     $16, %eax
        add     $8, %si
        loop    1b
        mov     dos_image_base, %eax
        add     $dos_gdt, %eax
        mov     %eax, dos_gdtr + 2
        mov     dos_image_base, %eax
        add     $dos_idt, %eax
        mov     %eax, dos_idtr_protected + 2

        cli
        lgdtl   dos_gdtr
        lidtl   dos_idtr_protected
        mov     %cr0, %eax
        or      $1, %eax
        mov     %eax, %cr0
        ljmpl   $SEL_CODE32, $dos_start32

.Lnot_386:
        mov     $not_386_text, %dx
        mov     $not_386_length, %cx
        jmp     .Lrefuse
.Lv86:
        mov     $v86_text, %dx
        mov     $v86_length, %cx
.Lrefuse:
        mov     $1, %bx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x4CFC, %ax            // exit code 252
        int     $0x21
.Lno_memory:
        mov     $0x4C08, %ax            // DOS's own "insufficient memory"
        int     $0x21

        .code32
dos_start32:
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     %ax, %gs
        mov     $SEL_FLAT, %ax
        mov     %ax, %fs
        mov     $__stack_top, %esp
        // Zero the program's zero-initialised data, four bytes a step (the
        // linker script aligns both ends to 16).
        mov     $__bss_start, %edi
        mov     $__bss_zero_end, %ecx
        sub     %edi, %ecx
        shr     $2, %ecx
        xor     %eax, %eax
        rep stosl
        call    DosPrepare              // constructors, argc and argv
        pushl   dos_argv
        pushl   dos_argc
        // main(int, char**): built freestanding, main is an ordinary C++
        // function and has its C++ name.
        call    _Z4mainiPPc
        pushl   %eax
        call    DosExit
1:      hlt
        jmp     1b

        .section .low.data, "aw"
not_386_text:
        .ascii  "FaxCrier needs a 386 in real mode; this CPU is older\r\n"
        not_386_length = . - not_386_text
v86_text:
        .ascii  "FaxCrier needs a 386 in real mode; V86 mode was found\r\n"
        v86_length = . - v86_text

        .balign 4
        .globl dos_psp_segment, dos_image_base
dos_psp_segment:
        .word   0
        .word   0
dos_image_base:
        .long   0

        .balign 8
        .globl dos_gdt
dos_gdt:
        .quad   0
        // 32-bit code and data, 4 GiB limit; 16-bit code and data with the
        // 64 KiB limit that real mode expects; the flat data at linear 0.
        .quad   0x00CF9A000000FFFF      // SEL_CODE32
        .quad   0x00CF92000000FFFF      // SEL_DATA32
        .quad   0x00009A000000FFFF      // SEL_CODE16
        .quad   0x000092000000FFFF      // SEL_DATA16
        .quad   0x00CF92000000FFFF      // SEL_FLAT
dos_gdt_end:
        .balign 4
        .word   0
        .globl dos_gdtr
dos_gdtr:
        .word   dos_gdt_end - dos_gdt - 1
        .long   0
        .word   0
        .globl dos_idtr_protected, dos_idtr_real
dos_idtr_protected:
        .word   18 * 8 - 1              // the eighteen gates of handlers.S
        .long   0
        .word   0
dos_idtr_real:
        .word   0x3FF
        .long   0
        .globl dos_real_entry
dos_real_entry:                         // far pointer to the gate's real-mode part
        .word   dos_gate_real
        .word   0
