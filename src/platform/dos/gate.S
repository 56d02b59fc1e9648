// The one gate between the program (32-bit protected mode) and DOS and the
// BIOS (real mode): dos_real_mode_call switches to real mode, issues the
// interrupt named in dos_gate_block with the registers there, stores the
// registers and flags back into the block and switches back. With the
// block's direct flag set it calls the far address in the block instead.
//
// Interrupts stay disabled in protected mode; hardware interrupts are
// served only while the gate is in real mode, where the timer, keyboard
// and disk interrupts pending meanwhile are taken at once. The block, this
// code and the real-mode stack lie in the first 64 KiB of the image, so the
// real-mode segment of the image reaches them all.

#include "platform/dos/selectors.h"

// Offsets in dos_gate_block; the C++ side (real_mode.h) has the same.
#define G_EAX 0
#define G_EBX 4
#define G_ECX 8
#define G_EDX 12
#define G_ESI 16
#define G_EDI 20
#define G_EBP 24
#define G_DS 28
#define G_ES 30
#define G_FLAGS 32
#define G_INT 34
#define G_DIRECT 35
#define G_VECTOR 36

        .section .low.text, "ax"
        .code32
        .globl dos_real_mode_call
dos_real_mode_call:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        mov     %esp, saved_esp
        ljmpl   $SEL_CODE16, $gate16

        .code16
gate16:
        // Segment registers with real-mode limits before PE goes.
        mov     $SEL_DATA16, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %fs
        mov     %ax, %gs
        mov     %ax, %ss
        mov     %cr0, %eax
        and     $0xFFFFFFFE, %eax
        mov     %eax, %cr0
        ljmpw   *dos_real_entry

        .globl dos_gate_real
dos_gate_real:
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %ss
        mov     $dos_real_stack_top, %sp
        xor     %ax, %ax
        mov     %ax, %fs
        mov     %ax, %gs
        lidtl   dos_idtr_real

        // The interrupt's vector from the real-mode table, so that it is
        // called as INT would call it, through whatever hooks it; or the
        // far address given, called as an interrupt handler.
        cmpb    $0, dos_gate_block + G_DIRECT
        jne     1f
        movzbw  dos_gate_block + G_INT, %bx
        shl     $2, %bx
        mov     %fs:(%bx), %eax
        mov     %eax, dos_gate_block + G_VECTOR
1:

        mov     dos_gate_block + G_ES, %es
        mov     dos_gate_block + G_EAX, %eax
        mov     dos_gate_block + G_EBX, %ebx
        mov     dos_gate_block + G_ECX, %ecx
        mov     dos_gate_block + G_EDX, %edx
        mov     dos_gate_block + G_ESI, %esi
        mov     dos_gate_block + G_EDI, %edi
        mov     dos_gate_block + G_EBP, %ebp
        mov     dos_gate_block + G_DS, %ds
        // As INT does: the flags pushed with interrupts enabled, the
        // handler entered with them disabled.
        sti
        pushfw
        cli
        lcallw  *%cs:dos_gate_block + G_VECTOR
        cli
        mov     %eax, %cs:dos_gate_block + G_EAX
        mov     %ebx, %cs:dos_gate_block + G_EBX
        mov     %ecx, %cs:dos_gate_block + G_ECX
        mov     %edx, %cs:dos_gate_block + G_EDX
        mov     %esi, %cs:dos_gate_block + G_ESI
        mov     %edi, %cs:dos_gate_block + G_EDI
        mov     %ebp, %cs:dos_gate_block + G_EBP
        pushfw
        popw    %cs:dos_gate_block + G_FLAGS
        mov     %ds, %cs:dos_gate_block + G_DS
        mov     %es, %cs:dos_gate_block + G_ES

        mov     %cs, %ax
        mov     %ax, %ds
        lidtl   dos_idtr_protected
        mov     %cr0, %eax
        or      $1, %eax
        mov     %eax, %cr0
        ljmpl   $SEL_CODE32, $gate_back32

        .code32
gate_back32:
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     %ax, %gs
        mov     $SEL_FLAT, %ax
        mov     %ax, %fs
        mov     saved_esp, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

        .section .low.data, "aw"
        .balign 4
saved_esp:
        .long   0
        .globl dos_gate_block
dos_gate_block:
        .fill   40, 1, 0

        // The real-mode stack: DOS, the BIOS and the hardware interrupts
        // served during a call run on it.
        .balign 16
        .fill   4096, 1, 0
        .globl dos_real_stack_top
dos_real_stack_top:
