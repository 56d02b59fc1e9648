// The DPMI way: a DPMI 0.9 host (HDPMI, a Windows or OS/2 DOS box,
// dosemu2) takes the program as a 32-bit client. The start-up enters
// through the host's mode switch, asks the host for three descriptors
// (code and data based at the image, as in the other ways, and one for
// the first megabyte) and for the image's memory, reads the image into it
// a transfer buffer at a time and bases the code and data there. DOS and
// the BIOS are then called through the host (dpmi_gate.cc); the host
// serves hardware interrupts.
//
// INT 23h and INT 24h stay with the real-mode handlers that the start-up
// installed before the switch (handlers.S): a host passes them to real
// mode when the client installs no protected-mode handler for them. One
// installed through INT 31h AX=0205h is not needed and is not safe:
// HDPMI 3.x met a critical error reflected to a 32-bit handler with an
// exception of its own (0Dh in ring 0) and lost a page of its memory.

#include "platform/dos/layout.h"

        .section .low.text, "ax"
        .code16
// In:  real or V86 mode; DS = ES = CS; describe_image done; the block
//      holds the host's private paragraphs behind the image's memory;
//      dos_dpmi_entry the host's mode switch.
// Out: dos_start32 in protected mode as a client, virtual interrupts
//      enabled; or the process ends with EXIT_NO_WAY.
        .globl dos_dpmi_enter
dos_dpmi_enter:
        mov     %cs, %ax
        add     dos_image_paragraphs, %ax
        mov     %ax, %es                // the host's private data
        mov     $1, %ax                 // a 32-bit client
        lcallw  *dos_dpmi_entry
        jc      .Lrefused
        // 16-bit protected mode: CS, DS and SS the host's selectors for
        // the image's paragraph, ES the PSP's. The descriptors asked for
        // carry the privilege the host runs the program at.
        movb    $1, dos_dpmi_client
        push    %ds
        pop     %es
        mov     %cs, %ax
        and     $3, %al
        shl     $5, %al
        mov     %al, privilege
        xor     %ax, %ax
        mov     $3, %cx
        int     $0x31
        jc      .Lfailed
        mov     %ax, dos_sel_code
        mov     %ax, %si
        mov     $0x0003, %ax            // the step from one selector to the next
        int     $0x31
        add     %ax, %si
        mov     %si, dos_sel_data
        add     %ax, %si
        mov     %si, dos_sel_flat
        mov     dos_sel_code, %bx
        mov     $ACCESS_CODE, %cl
        mov     dos_image_base, %eax
        call    describe
        jc      .Lfailed
        mov     dos_sel_data, %bx
        mov     $ACCESS_DATA, %cl
        mov     dos_image_base, %eax
        call    describe
        jc      .Lfailed
        mov     dos_sel_flat, %bx
        mov     $ACCESS_DATA, %cl
        xor     %eax, %eax
        call    describe
        jc      .Lfailed
        call    place_image
        jnc     2f
        push    %ds
        pop     %es
        jmp     dos_short_of_memory
2:      call    read_image
        jnc     3f
        push    %ds
        pop     %es
        jmp     dos_unreadable
3:
        // The program's own CPU faults become its run-time errors, as in
        // the other ways (DosCpuFault).
        mov     $faults, %si
1:      mov     (%si), %bl
        mov     2(%si), %dx
        movzwl  %dx, %edx
        mov     dos_sel_code, %cx
        mov     $0x0203, %ax
        int     $0x31                   // a host that keeps one to itself: its own end
        add     $4, %si
        cmp     $faults_end, %si
        jb      1b
        mov     $0x0901, %ax            // virtual interrupts enabled
        int     $0x31
        mov     dos_sel_code, %ax
        mov     %ax, start32 + 4
        call    copy_low_part
        ljmpl   *start32

.Lrefused:
        push    %cs
        pop     %es
        mov     $refused_text, %si
        jmp     dos_refuse
.Lfailed:
        // A client ends through INT 21h AH=4Ch in protected mode, so the
        // host frees what it gave; in real mode this is DOS's own.
        mov     $0x4C00 + EXIT_NO_WAY, %ax
        int     $0x21

// The memory of the image, its zeroed data, heap and stack: the host's
// linear memory (AX=0501h) with room for more heap, else DOS memory
// through the host (AX=0100h); the code and data descriptors based
// there. The host gives both back when the client ends.
// In: DS = the real-mode part. Out: CF set when the host has neither, BX
// then the paragraphs free, dos_needed_paragraphs what the run would
// need. Clobbers: EAX, EBX, ECX, EDX, SI, DI.
place_image:
        mov     $__extended_end, %ecx
        mov     %ecx, %ebx
        shr     $16, %ebx
        mov     $0x0501, %ax
        int     $0x31
        jc      1f
        shl     $16, %ebx
        mov     %cx, %bx
        mov     %ebx, dos_image_base
        movl    $__extended_end, dos_image_end
        jmp     2f
1:      mov     $0x0100, %ax
        mov     $__memory_paragraphs, %bx
        int     $0x31
        jc      3f
        movzwl  %ax, %eax
        shl     $4, %eax
        mov     %eax, dos_image_base
2:      mov     dos_sel_code, %bx
        call    rebase
        jc      4f
        mov     dos_sel_data, %bx
        call    rebase
4:      ret
3:      mov     dos_needed_paragraphs, %ax
        add     %ax, %bx
        add     $__memory_paragraphs + 63, %ax
        and     $0xFFC0, %ax
        mov     %ax, dos_needed_paragraphs
        stc
        ret

// In: BX a selector. Out: its base dos_image_base; CF set when the host
// refused. Clobbers: AX, CX, DX.
rebase:
        mov     dos_image_base, %dx
        mov     dos_image_base + 2, %cx
        mov     $0x0007, %ax
        int     $0x31
        ret

// Reads the 32-bit part from the program's file (open at the part since
// the start-up, dos_image_file) a transfer buffer at a time and copies
// each into its place behind the real-mode part's, then closes the file.
// In: DS = the real-mode part; the descriptors based at the image's
// memory. Out: CF set when the read failed, AX then DOS's error (100 for
// a file cut short). Clobbers: EAX, EBX, ECX, EDX, ESI, EDI, EBP, ES.
read_image:
        mov     dos_transfer_segment, %ax
        mov     %ax, dos21_segment
        mov     dos_sel_data, %es
        mov     $__high_bytes, %esi
        mov     $__low_end, %ebp
1:      test    %esi, %esi
        jz      2f
        mov     $DOS_TRANSFER_BYTES, %ecx
        cmp     %ecx, %esi
        jae     3f
        mov     %esi, %ecx
3:      mov     dos_image_file, %bx
        xor     %edx, %edx
        mov     $0x3F, %ah
        push    %es
        push    %ds
        pop     %es
        call    dos21
        pop     %es
        jc      4f
        cmp     %cx, %ax
        mov     $100, %ax               // the file ends before the image
        jne     4f
        push    %esi
        mov     $__low_end + DOS_AREA_FIXED_BYTES, %esi
        mov     %ebp, %edi
        push    %ecx
        rep movsb (%esi), %es:(%edi)   // 32-bit addresses
        pop     %ecx
        pop     %esi
        sub     %ecx, %esi
        add     %ecx, %ebp
        jmp     1b
2:      movw    $0, dos21_segment
        push    %ds
        pop     %es
        mov     dos_image_file, %bx
        mov     $0x3E, %ah
        call    dos21
        clc
        ret
4:      movw    $0, dos21_segment
        stc
        ret

// The real-mode part as the start-up left it, to the start of the
// image's memory, where the 32-bit code finds its copy.
// In: DS = the real-mode part. Clobbers: ECX, ESI, EDI, ES.
copy_low_part:
        mov     dos_sel_data, %es
        xor     %esi, %esi
        xor     %edi, %edi
        mov     $__low_end, %ecx
        rep movsb (%esi), %es:(%edi)   // 32-bit addresses
        push    %ds
        pop     %es
        ret

// A descriptor of the first megabyte's size, 32-bit, at the privilege
// the host runs the program at.
// In: BX = the selector, EAX = the base, CL = the access byte without
// the privilege. Out: CF set when the host refused. Clobbers: AX, CX, DX.
describe:
        or      privilege, %cl
        mov     $0x40, %ch              // 32-bit, limit in bytes
        push    %eax
        mov     $0x0009, %ax
        int     $0x31
        pop     %edx
        jc      1f
        mov     %edx, %ecx
        shr     $16, %ecx               // CX:DX the base
        mov     $0x0007, %ax
        int     $0x31
        jc      1f
        mov     $0x000F, %cx            // CX:DX the limit, 1 MiB - 1
        mov     $0xFFFF, %dx
        mov     $0x0008, %ax
        int     $0x31
1:      ret

        .code32
        .macro fault vector
fault_\vector:
        pushl   $\vector
        jmp     fault_common
        .endm
        .irp vector, 0, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16, 17
        fault \vector
        .endr

// A CPU fault of the program, as the host hands it over: resumes the
// program at fault_resume (at its own privilege; on its own stack, or on
// the stack's reserve when the fault left the stack pointer wild), which
// raises the run-time error.
// In:  the stack holds the vector (pushed above), the host's return
//      address (EIP, CS), the error code, then the fault's EIP, CS,
//      EFLAGS, ESP and SS. Out: back to the host with LRET.
fault_common:
        pushl   %ds
        pushl   %eax
        pushl   %ecx
        mov     %cs:dos_sel_data, %ax
        mov     %ax, %ds
        mov     12(%esp), %eax          // the vector
        mov     %eax, fault_vector
        mov     28(%esp), %eax          // the fault's EIP
        mov     %eax, fault_eip
        movl    $fault_resume, 28(%esp)
        mov     40(%esp), %ecx          // the fault's ESP
        call    dos_stack_or_reserve
        mov     %ecx, 40(%esp)
        movzwl  dos_sel_data, %eax
        mov     %eax, 44(%esp)          // and SS
        popl    %ecx
        popl    %eax
        popl    %ds
        add     $4, %esp
        lret

// In: the program's stack as the fault left it. Out: never returns.
fault_resume:
        cld
        mov     %cs:dos_sel_data, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %gs
        mov     %cs:dos_sel_flat, %ax
        mov     %ax, %fs
        pushl   fault_eip
        pushl   fault_vector
        call    DosCpuFault
1:      jmp     1b

        .section .low.data, "aw"
        .balign 2
faults:                                 // each: the vector, its handler
        .irp vector, 0, 4, 5, 6, 7, 10, 11, 12, 13, 14, 16, 17
        .word   \vector, fault_\vector
        .endr
faults_end:
        .balign 4
fault_vector:
        .long   0
fault_eip:
        .long   0
refused_text:
        .asciz  "The DPMI host refused FaxCrier as a 32-bit client\r\n"
privilege:
        .byte   0
        .balign 4
        .globl dos_dpmi_entry
dos_dpmi_entry:                         // the host's mode switch: offset, segment
        .word   0, 0
start32:                                // dos_start32: offset, selector
        .long   dos_start32
        .word   0
