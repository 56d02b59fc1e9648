// The VCPI way: DOS runs in virtual-8086 mode under a memory manager
// (EMM386, QEMM, JEMM) whose VCPI server switches between V86 mode and
// the program's protected mode. The program brings its own page
// directory, whose first entry is the page table of the first megabyte
// that the server fills (so linear addresses below 1 MiB are the ones V86
// mode sees), its GDT with the server's three descriptors, its IDT and a
// TSS. Every switch either way is INT 67h AX=DE0Ch (from V86 mode) or the
// server's protected-mode entry with AX=DE0Ch.
//
// Where the server has the pages, the image, its zeroed data, heap and
// stack live in them, at VCPI_IMAGE_BASE in the program's own page table
// for the directory's second entry: the pages are taken in V86 mode
// before the program's block is sized (dos_vcpi_place), the image read in
// protected mode a transfer buffer at a time through the gate
// (vcpi_load32), and every end of the process gives them back
// (dos_vcpi_give_back).

#include "platform/dos/gate_block.h"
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

// CF clear when the server gave the pages for the image
// (__extended_pages); none are held when CF is set.
// In: V86 mode; DS = CS. Out: CF. Clobbers: EAX, BX, ECX, EDX.
        .globl dos_vcpi_place
dos_vcpi_place:
        mov     $0xDE03, %ax            // the free pages
        int     $0x67
        test    %ah, %ah
        jnz     2f
        cmp     $__extended_pages, %edx
        jb      2f
        xor     %bx, %bx
1:      mov     $0xDE04, %ax
        int     $0x67
        test    %ah, %ah
        jnz     3f
        mov     %edx, vcpi_pages(%bx)
        add     $4, %bx
        incw    vcpi_page_count
        cmpw    $__extended_pages, vcpi_page_count
        jb      1b
        clc
        ret
3:      call    dos_vcpi_give_back
2:      stc
        ret

// Gives the server back each page the program holds, once.
// In: V86 mode; any DS. Clobbers: AX, BX, EDX.
        .globl dos_vcpi_give_back
dos_vcpi_give_back:
1:      mov     %cs:vcpi_page_count, %bx
        test    %bx, %bx
        jz      2f
        dec     %bx
        mov     %bx, %cs:vcpi_page_count
        shl     $2, %bx
        mov     %cs:vcpi_pages(%bx), %edx
        mov     $0xDE05, %ax
        int     $0x67
        jmp     1b
2:      ret

// Builds the page directory and has the server fill the first
// megabyte's page table and its descriptors, maps the image's pages when
// the server gave them, then switches to dos_start32, or to vcpi_load32
// when the image is still to be read into the pages.
// In:  V86 mode; DS = ES = CS; describe_image done; the block holds
//      VCPI_TABLE_PARAGRAPHS behind what it keeps of the image.
// Out: protected mode, interrupts disabled; or, when the server refuses,
//      the process ends with EXIT_NO_WAY.
        .globl dos_vcpi_enter
dos_vcpi_enter:
        // The directory and the tables, each a 4 KiB page of its own.
        mov     %cs, %ax
        add     dos_image_paragraphs, %ax
        add     $0xFF, %ax
        and     $0xFF00, %ax
        mov     %ax, directory_segment
        mov     %ax, %es
        xor     %di, %di
        // Only the pages the block holds behind the image are cleared:
        // without the server's pages the block ends after the first two,
        // and a third would overwrite whatever DOS keeps behind it.
        mov     $0x1000, %cx
        cmpw    $0, vcpi_page_count
        je      .Lclear_tables
        mov     $0x1800, %cx
.Lclear_tables:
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
        movl    $dos_start32, switch + VS_EIP
        cmpw    $0, vcpi_page_count
        je      2f
        // The second: the image's table, each of the server's pages
        // present, writable.
        mov     directory_segment, %cx
        add     $0x200, %cx
        call    physical_page
        jc      .Lrefused
        or      $7, %edx
        mov     directory_segment, %ax
        mov     %ax, %es
        mov     %edx, %es:(VCPI_TABLES_BASE >> 22) * 4
        add     $0x200, %ax
        mov     %ax, %es
        xor     %bx, %bx
        mov     vcpi_page_count, %cx
1:      mov     vcpi_pages(%bx), %edx
        and     $0xFFFFF000, %edx
        or      $7, %edx
        mov     %edx, %es:(%bx)
        add     $4, %bx
        loop    1b
        movl    $vcpi_load32, switch + VS_EIP
2:      push    %cs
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
// The first steps in protected mode when the image goes into the
// server's pages: the 32-bit part read from the program's file (open at
// the part since the start-up) through the gate into the transfer buffer
// and copied into its place, the real-mode part copied in front of it,
// the program's descriptors, TSSs and IDT moved there, then dos_start32.
// The descriptors are based at the real-mode part until then, and the
// DOS area's first bytes, which no DOS call uses yet, are the stack.
// In:  protected mode from dos_vcpi_enter; interrupts disabled.
// Out: dos_start32; or, when a read fails, the start-up's run-time error
//      line and the end in V86 mode (dos_unreadable).
vcpi_load32:
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        mov     $__low_end + DOS_AREA_FIXED_BYTES, %esp
        mov     $SEL_FLAT, %ax
        mov     %ax, %fs
        mov     %ax, %gs
        movl    $dos_gate_back32, switch + VS_EIP
        cld
        mov     $__high_bytes, %esi
        mov     $__low_end, %ebp
1:      test    %esi, %esi
        jz      2f
        mov     $DOS_TRANSFER_BYTES, %ecx
        cmp     %ecx, %esi
        jae     3f
        mov     %esi, %ecx
3:      movl    $0x3F00, dos_gate_block + G_EAX
        call    image_call
        movzwl  dos_gate_block + G_EAX, %eax
        jc      4f
        cmp     %eax, %ecx
        mov     $100, %eax              // the file ends before the image
        jne     4f
        push    %esi
        push    %ds
        mov     dos_area_linear, %esi
        add     $DOS_AREA_FIXED_BYTES, %esi
        lea     VCPI_IMAGE_BASE(%ebp), %edi
        push    %ecx
        mov     %fs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        rep movsb
        pop     %ecx
        pop     %ds
        push    %ds
        pop     %es
        pop     %esi
        sub     %ecx, %esi
        add     %ecx, %ebp
        jmp     1b
2:      movl    $0x3E00, dos_gate_block + G_EAX
        call    image_call
        // The image's descriptors, TSSs and IDT where it now lies.
        mov     $VCPI_IMAGE_BASE, %eax
        mov     %eax, dos_image_base
        mov     $dos_gdt + SEL_CODE32, %edi
        call    set_base32
        mov     $VCPI_IMAGE_BASE, %eax
        mov     $dos_gdt + SEL_DATA32, %edi
        call    set_base32
        mov     $VCPI_IMAGE_BASE + dos_tss, %eax
        mov     $dos_gdt + SEL_TSS, %edi
        call    set_base32
        mov     $VCPI_IMAGE_BASE + dos_fault_tss, %eax
        mov     $dos_gdt + SEL_FAULT_TSS, %edi
        call    set_base32
        movl    $VCPI_IMAGE_BASE + dos_idt, dos_idtr_protected + 2
        // The real-mode part as it is now, in front of the 32-bit part.
        mov     dos_low_base, %esi
        mov     $VCPI_IMAGE_BASE, %edi
        mov     $__low_end, %ecx
        mov     %fs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        rep movsb
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        lidtl   dos_idtr_protected
        // The task register keeps the TSS where the switch here loaded
        // it; the next switch loads it from the GDT, where it lies now.
        ljmpl   $SEL_CODE32, $dos_start32
        // A failed read: the start-up's line in V86 mode, and the end.
4:      mov     %eax, dos_gate_block + G_EAX
        movzwl  dos_real_entry + 2, %eax
        mov     %ax, dos_gate_block + G_DS
        mov     %ax, dos_gate_block + G_ES
        shl     $16, %eax
        mov     $dos_unreadable, %ax
        mov     %eax, dos_gate_block + G_VECTOR
        movb    $1, dos_gate_block + G_DIRECT
        call    dos_vcpi_call
5:      jmp     5b

// INT 21h on the program's file through the gate: the function in the
// block's EAX, ECX bytes to or from the transfer buffer. CF as the call
// left it. Clobbers: EAX, EDX.
image_call:
        movzwl  dos_image_file, %eax
        mov     %eax, dos_gate_block + G_EBX
        mov     %ecx, dos_gate_block + G_ECX
        movl    $0, dos_gate_block + G_EDX
        mov     dos_transfer_segment, %ax
        mov     %ax, dos_gate_block + G_DS
        movb    $0x21, dos_gate_block + G_INT
        movb    $0, dos_gate_block + G_DIRECT
        push    %ecx
        call    dos_vcpi_call
        pop     %ecx
        btw     $0, dos_gate_block + G_FLAGS
        ret

// In: EDI a descriptor, EAX its base. Clobbers: EAX.
set_base32:
        mov     %ax, 2(%edi)
        shr     $16, %eax
        mov     %al, 4(%edi)
        mov     %ah, 7(%edi)
        ret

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
        // The frame goes on a stack of the real-mode part, in the first
        // megabyte, where linear addresses are physical ones: DOSBox's
        // server reads it at its linear address as a physical one
        // ("IRET: illegal descriptor type" where it lies in the server's
        // pages, as the image's stack does).
        mov     dos_low_base, %edx
        add     $switch_frame_top, %edx
        mov     $SEL_FLAT, %ax
        mov     %ax, %ss
        mov     %edx, %esp
        // What the server loads in V86 mode, GS first.
        movzwl  dos_real_entry + 2, %eax        // the real-mode part's paragraph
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
        .fill   64, 1, 0                // the frame of a switch to V86 mode
switch_frame_top:
vcpi_page_count:                        // the server's pages the program holds
        .word   0
        .balign 4
vcpi_pages:                             // their physical addresses
        .fill   VCPI_PAGES_AT_MOST, 4, 0
        .balign 4
switch:
        .long   0, 0, 0
        .word   0, SEL_TSS
        .long   0
        .word   SEL_CODE32
        .if     (. - switch) != VS_SIZE
        .error  "the switch structure's layout"
        .endif
