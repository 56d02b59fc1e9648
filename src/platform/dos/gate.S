// The gate between the program (32-bit protected mode) and DOS and the
// BIOS (real mode, or virtual-8086 mode under a VCPI server), for the raw
// and the VCPI way; the DPMI way asks its host instead (dpmi_gate.cc).
//
// A call: the C++ side (switch_gate.cc) fills dos_gate_block, then calls
// dos_raw_call or dos_vcpi_call. Either leaves protected mode, has
// dos_gate_issue issue the interrupt named in the block (or call the far
// address in it when its direct flag is set) with the block's registers,
// stores the registers and flags back into the block, and comes back to
// dos_gate_back32.
//
// Interrupts stay disabled in protected mode; hardware interrupts are
// served only while the gate is in real or V86 mode, where the timer,
// keyboard and disk interrupts pending meanwhile are taken at once. The
// block, this code and the real-mode stack lie in the first 64 KiB of the
// image, so the real-mode segment of the image reaches them all.

#include "platform/dos/gate_block.h"
#include "platform/dos/layout.h"

        .section .low.text, "ax"

        .code16
// In:  DS = the image's paragraph, FS = 0, SS:SP a real-mode stack,
//      dos_gate_block the call.
// Out: dos_gate_block the registers and flags the call returned;
//      DS = the image's paragraph; interrupts disabled.
// Clobbers: EAX, EBX, ECX, EDX, ESI, EDI, EBP, ES, flags.
        .globl dos_gate_issue
dos_gate_issue:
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
        ret

        .code32
// The raw way: CR0.PE off, the call in real mode, PE on again.
// In:  dos_gate_block the call; the program's selectors loaded.
// Out: dos_gate_block the answer.
// Clobbers: EAX, ECX, EDX (the C calling convention's), flags.
        .globl dos_raw_call
dos_raw_call:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        mov     %esp, dos_saved_esp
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
        call    dos_gate_issue
        lidtl   dos_idtr_protected
        mov     %cr0, %eax
        or      $1, %eax
        mov     %eax, %cr0
        ljmpl   $SEL_CODE32, $dos_gate_back32

        .code32
// Where both ways come back to protected mode (the raw gate by its far
// jump, the VCPI server by the switch's entry point): the program's
// selectors and stack again, then the C++ caller's registers.
        .globl dos_gate_back32
dos_gate_back32:
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %gs
        mov     %ax, %ss
        mov     dos_saved_esp, %esp
        mov     $SEL_FLAT, %ax
        mov     %ax, %fs
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

        .section .low.data, "aw"
        .balign 4
        .globl dos_saved_esp
dos_saved_esp:
        .long   0
        .globl dos_gate_block
dos_gate_block:
        .fill   G_SIZE, 1, 0
