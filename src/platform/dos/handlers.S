// The real-mode handlers that DOS calls, and the protected-mode table for
// CPU faults.
//
// INT 23h (Ctrl-C, Ctrl-Break): notes the break and returns, so DOS goes on
// with the call; the program acts on it at its next console operation or
// wait, as the host program does.
// INT 24h (critical error, such as a sharing violation or a drive that is
// not ready): answers Fail where DOS allows it (so the call returns an
// error and the program asks INT 21h AH=59h what it was), else Ignore; no
// "Abort, Retry, Fail?" prompt ever appears.
// A CPU fault in protected mode (raw and VCPI ways, whose IDT this is)
// becomes a run-time error at the faulting instruction, 200 for a division
// by zero and 216 otherwise (DosCpuFault, protected_entry.cc); under DPMI the
// host's exception handlers do (dpmi_gate.cc).

#include "platform/dos/layout.h"

        .section .low.text, "ax"
        .code16
// INT 23h. In: any. Out: nothing changed but dos_break_noted.
        .globl dos_break_handler
dos_break_handler:
        movb    $1, %cs:dos_break_noted
        iretw

        // Called through the gate to let the hardware interrupts in: waits
        // with interrupts enabled until one has been served. A bare IRET
        // opens them for one instruction, and an emulator that delivers
        // interrupts only at its own time slices (DOSBox's dynamic core)
        // can miss that moment every time: a poll of the BIOS tick count
        // then never sees it move.
        // In, out: nothing.
        .globl dos_interrupt_wait
dos_interrupt_wait:
        sti
        hlt
        iretw

// INT 24h. In: AH = the answers DOS allows (bit 3 Fail, bit 5 Ignore).
// Out: AL = the answer. Clobbers: nothing else.
        .globl dos_critical_error_handler
dos_critical_error_handler:
        mov     $CRITICAL_FAIL, %al
        test    $CRITICAL_MAY_FAIL, %ah
        jnz     1f
        mov     $CRITICAL_IGNORE, %al
        test    $CRITICAL_MAY_IGNORE, %ah
        jnz     1f
        mov     $CRITICAL_FAIL, %al
1:      iretw

        .code32
        .macro fault_stub vector, has_code
fault_\vector:
        .if \has_code == 0
        pushl   $0
        .endif
        pushl   $\vector
        jmp     fault_common
        .endm

        fault_stub 0, 0
        fault_stub 1, 0
        fault_stub 3, 0
        fault_stub 4, 0
        fault_stub 5, 0
        fault_stub 6, 0
        fault_stub 7, 0
        fault_stub 8, 1
        fault_stub 9, 0
        fault_stub 10, 1
        fault_stub 11, 1
        fault_stub 12, 1
        fault_stub 13, 1
        fault_stub 14, 1
        fault_stub 15, 0
        fault_stub 16, 0
        fault_stub 17, 1
fault_nmi:
        iretl

// In: the stack holds the vector, the error code (0 where the CPU
// gives none), EIP, CS and EFLAGS. Out: never returns.
fault_common:
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $SEL_FLAT, %ax
        mov     %ax, %fs
        pushl   8(%esp)                 // EIP
        pushl   4(%esp)                 // vector (moved by the push)
        call    DosCpuFault
1:      hlt
        jmp     1b

        .section .low.data, "aw"
        .globl dos_break_noted
dos_break_noted:
        .byte   0
        .balign 8
        .globl dos_idt
        .macro gate handler
        .word   \handler
        .word   SEL_CODE32
        .byte   0
        .byte   GATE_INTERRUPT32
        .word   0
        .endm
dos_idt:
        gate fault_0
        gate fault_1
        gate fault_nmi
        gate fault_3
        gate fault_4
        gate fault_5
        gate fault_6
        gate fault_7
        gate fault_8
        gate fault_9
        gate fault_10
        gate fault_11
        gate fault_12
        gate fault_13
        gate fault_14
        gate fault_15
        gate fault_16
        gate fault_17
        .if     (. - dos_idt) != 18 * 8
        .error  "dos_idtr_protected's limit counts eighteen gates"
        .endif
