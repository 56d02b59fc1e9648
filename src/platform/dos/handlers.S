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
// A CPU exception in protected mode (raw and VCPI ways, whose IDT this is:
// all 32 exception vectors) becomes a run-time error at the faulting
// instruction, 200 for a division by zero and 216 otherwise (DosCpuFault,
// protected_entry.cc); under DPMI the host hands its exceptions to the
// handlers that dpmi.S installs.

#include "platform/dos/layout.h"

        // The image's first bytes, which the linker script puts at address
        // 0: a call through a null pointer, or a return to a return address
        // written over with zeros, meets UD2 there (in every way: the
        // program's segments are based at the image) and faults, instead of
        // running the real-mode start-up as 32-bit code. Nothing jumps here
        // in real mode: the EXE's entry is dos_start16.
        .section .low.trap, "ax"
        .rept   8
        ud2
        .endr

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
// The stack pointer in `reg` stays when it lies within the 32-bit stack;
// anything else becomes the top of the stack's reserve.
        .macro stack_or_reserve reg
        cmp     $__stack_bottom, \reg
        jbe     100f
        cmp     $__stack_top, \reg
        jbe     101f
100:    mov     $__stack_limit, \reg
101:
        .endm

// Every exception vector of the CPU, 0 to 31, has its stub: those with an
// error code have it on the stack already, the others push a 0 in its
// place. Interrupts stay disabled in protected mode (gate.S), so none of
// vectors 8 to 15, where the BIOS puts IRQ 0 to 7 in real mode, is ever
// an IRQ here: each is the CPU's. The NMI (2) is returned from. A double
// fault (8) switches to a task of its own (dos_fault_tss).
        .macro fault_stub vector
fault_\vector:
        .if (\vector >= 10 && \vector <= 14) || (\vector == 17) || (\vector == 21) || (\vector >= 29 && \vector <= 30)
        .else
        pushl   $0
        .endif
        mov     $\vector, %eax          // not on the stack: it may lead nowhere
        jmp     fault_common
        .endm

        .irp vector, 0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
        fault_stub \vector
        .endr
fault_nmi:
        iretl

// In: EAX the vector; the stack holds the error code (0 where the CPU
// gives none), EIP, CS and EFLAGS. Out: never returns.
fault_common:
        cld
        mov     4(%esp), %edx           // EIP
        // A wild stack pointer gives way to the stack's reserve, before
        // anything is pushed or called; a fault in the gate's 16-bit code
        // has SS with real mode's limits.
        stack_or_reserve %esp
        mov     $SEL_DATA32, %cx
        mov     %cx, %ss
        mov     %cx, %ds
        mov     %cx, %es
        mov     %cx, %gs
        mov     $SEL_FLAT, %cx
        mov     %cx, %fs
        pushl   %edx
        pushl   %eax
        call    DosCpuFault
1:      hlt
        jmp     1b

// The double fault's task: a fault met another while the CPU entered its
// handler, most likely on a stack pointer that leads nowhere. The task
// switch loaded the program's selectors, the stack's reserve and, under
// VCPI, its page directory (dos_fault_tss); the state the program left is
// in dos_tss.
dos_double_fault:
        cld
        pushfl                          // no task to return to: NT off
        andl    $~0x4000, (%esp)
        popfl
        pushl   dos_tss + TSS_EIP
        pushl   $8
        call    DosCpuFault
1:      hlt
        jmp     1b

// In: ECX a stack pointer that a fault left (dpmi.S's handler, on the
// host's stack). Out: ECX the same when it lies within the 32-bit stack,
// else the top of the stack's reserve. Clobbers: nothing else.
        .globl dos_stack_or_reserve
dos_stack_or_reserve:
        stack_or_reserve %ecx
        ret

        .section .low.data, "aw"
        // The double fault's task. CR3: the VCPI way's page directory
        // (vcpi.S); paging is off in the raw way.
        .balign 4
        .globl dos_fault_tss
dos_fault_tss:
        .fill   TSS_CR3, 1, 0
        .long   0                       // CR3
        .long   dos_double_fault        // EIP
        .long   0x00000002              // EFLAGS: interrupts disabled
        .fill   TSS_ESP - TSS_EFLAGS - 4, 1, 0
        .long   __stack_limit           // ESP: the stack's reserve
        .fill   TSS_ES - TSS_ESP - 4, 1, 0
        .long   SEL_DATA32, SEL_CODE32, SEL_DATA32, SEL_DATA32, SEL_FLAT, SEL_DATA32  // ES CS SS DS FS GS
        .long   0                       // no LDT
        .word   0
        .word   TSS_SIZE                // no I/O permission map
        .if     (. - dos_fault_tss) != TSS_SIZE
        .error  "the double fault's TSS is 104 bytes"
        .endif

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
        .irp vector, 3, 4, 5, 6, 7
        gate fault_\vector
        .endr
        .word   0, SEL_FAULT_TSS        // 8: a task gate
        .byte   0, GATE_TASK
        .word   0
        .irp vector, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31
        gate fault_\vector
        .endr
        .if     (. - dos_idt) != IDT_GATES * 8
        .error  "the IDT holds IDT_GATES gates"
        .endif
