// The VCPI way: DOS runs in virtual-8086 mode under a memory manager
// (EMM386, QEMM, JEMM) whose VCPI server switches between V86 mode and
// the program's protected mode. The program brings its own page
// directory, whose first entry is the page table of the first megabyte
// that the server fills (so linear addresses below 1 MiB are the ones V86
// mode sees), its GDT with the server's three descriptors, its IDT and a
// TSS. Every switch either way is INT 67h AX=DE0Ch (from V86 mode) or the
// server's protected-mode entry with AX=DE0Ch.

#include "platform/dos/layout.h"

// The switch structure's fields (V86 to protected mode).
#define VS_CR3 0
#define VS_GDTR 4       // linear address of the GDTR's six bytes
#define VS_IDTR 8
#define VS_LDTR 12
#define VS_TR 14
#define VS_EIP 16
#define VS_CS 20
#define VS_SIZE 22

        .section .low.text, "ax"
        .code16
// CF clear when a VCPI server answers. INT 67h is asked only when its
// vector is set and the EMM's device ("EMMXXXX0", or "EMMQXXX0" without
// expanded memory) stands at offset 10 of the vector's segment.
// In: DS = CS. Out: CF. Clobbers: AX, BX, CX, DX, SI, DI.
        .globl dos_vcpi_present
dos_vcpi_present:
        push    %es
        xor     %ax, %ax
        mov     %ax, %es
        mov     %es:0x67 * 4 + 2, %ax
        mov     %es:0x67 * 4, %dx
        mov     %ax, %bx
        or      %dx, %bx
        jz      .Labsent
        mov     %ax, %es
        mov     $emm_name, %si
        mov     $10, %di
        mov     $8, %cx
        repe cmpsb
        je      1f
        mov     $emm_no_ems_name, %si
        mov     $10, %di
        mov     $8, %cx
        repe cmpsb
        jne     .Labsent
1:      pop     %es
        mov     $0xDE00, %ax
        int     $0x67
        test    %ah, %ah
        jnz     2f
        clc
        ret
.Labsent:
        pop     %es
2:      stc
        ret

// Builds the page directory and has the server fill the first
// megabyte's page table and its descriptors, then switches to
// dos_start32.
// In:  V86 mode; DS = ES = CS; describe_image done; the block holds
//      VCPI_TABLE_PARAGRAPHS behind the image's memory.
// Out: dos_start32 in protected mode, interrupts disabled; or, when the
//      server refuses, the process ends with EXIT_NO_WAY.
        .globl dos_vcpi_enter
dos_vcpi_enter:
        // The directory and the table, each a 4 KiB page of its own.
        mov     %cs, %ax
        add     dos_image_paragraphs, %ax
        add     $0xFF, %ax
        and     $0xFF00, %ax
        mov     %ax, directory_segment
        mov     %ax, %es
        xor     %di, %di
        mov     $0x1000, %cx
        xor     %ax, %ax
        rep stosw
        mov     directory_segment, %ax
        add     $0x100, %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $dos_gdt + SEL_VCPI, %si
        mov     $0xDE01, %ax
        int     $0x67
        test    %ah, %ah
        jnz     .Lrefused
        mov     %ebx, server_entry
        // The directory's first entry: the table, present, writable.
        mov     directory_segment, %cx
        add     $0x100, %cx
        call    physical_page
        jc      .Lrefused
        or      $7, %edx
        mov     directory_segment, %ax
        mov     %ax, %es
        mov     %edx, %es:0
        push    %cs
        pop     %es
        mov     directory_segment, %cx
        call    physical_page
        jc      .Lrefused
        mov     %edx, switch + VS_CR3
        mov     %edx, dos_fault_tss + TSS_CR3
        mov     dos_image_base, %eax
        add     $dos_gdtr, %eax
        mov     %eax, switch + VS_GDTR
        mov     dos_image_base, %eax
        add     $dos_idtr_protected, %eax
        mov     %eax, switch + VS_IDTR
        mov     dos_image_base, %eax
        add     $switch, %eax
        mov     %eax, switch_linear
        movl    $dos_start32, switch + VS_EIP
        cli
        mov     $0xDE0C, %ax
        mov     switch_linear, %esi
        int     $0x67
.Lrefused:
        sti
        push    %cs
        pop     %es
        mov     $refused_text, %si
        jmp     dos_refuse

// In: CX = a paragraph on a page boundary below 1 MiB. Out: EDX its
// page's physical address, CF set when the server does not say.
// Clobbers: AX, CX.
physical_page:
        shr     $8, %cx
        mov     $0xDE06, %ax
        int     $0x67
        and     $0xFFFFF000, %edx
        test    %ah, %ah
        jz      1f
        stc
1:      ret

        .code32
// The VCPI way's gate: to V86 mode through the server, dos_gate_issue
// there, back through INT 67h AX=DE0Ch to dos_gate_back32.
// In:  dos_gate_block the call; the program's selectors loaded;
//      interrupts disabled.
// Out: dos_gate_block the answer.
// Clobbers: EAX, ECX, EDX (the C calling convention's), flags.
        .globl dos_vcpi_call
dos_vcpi_call:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        mov     %esp, dos_saved_esp
        movl    $dos_gate_back32, switch + VS_EIP
        // What the server loads in V86 mode, GS first.
        movzwl  dos_real_entry + 2, %eax        // the image's paragraph
        pushl   %eax                    // GS
        pushl   %eax                    // FS
        pushl   %eax                    // DS
        pushl   %eax                    // ES
        pushl   %eax                    // SS
        pushl   $dos_real_stack_top     // ESP
        pushl   $0                      // EFLAGS (the server's)
        pushl   %eax                    // CS
        pushl   $v86_gate               // EIP
        mov     $SEL_FLAT, %ax          // the whole linear space, as the server asks
        mov     %ax, %ds
        mov     $0xDE0C, %eax
        lcalll  *%cs:server_entry

        .code16
// In V86 mode: CS = DS = ES = SS = FS = GS = the image's paragraph.
v86_gate:
        xor     %ax, %ax
        mov     %ax, %fs
        call    dos_gate_issue
        cli
        // The switch loads TR, which a busy TSS refuses: available again.
        andb    $~ACCESS_TSS_BUSY & 0xFF, dos_gdt + SEL_TSS + DESCRIPTOR_ACCESS
        mov     $0xDE0C, %ax
        mov     switch_linear, %esi
        int     $0x67

        .section .low.data, "aw"
emm_name:
        .ascii  "EMMXXXX0"
emm_no_ems_name:
        .ascii  "EMMQXXX0"
refused_text:
        .asciz  "The VCPI server refused FaxCrier's switch to protected mode\r\n"
        .balign 4
server_entry:                           // the server's entry: offset, selector
        .long   0
        .word   SEL_VCPI
        .balign 4
switch_linear:
        .long   0
directory_segment:
        .word   0
        .balign 4
switch:
        .long   0, 0, 0
        .word   0, SEL_TSS
        .long   0
        .word   SEL_CODE32
        .if     (. - switch) != VS_SIZE
        .error  "the switch structure's layout"
        .endif
