// The real-mode start of FAXCRIER.EXE: checks the CPU, picks the way to
// protected mode once (a DPMI host, else a VCPI server in V86 mode, else
// the raw switch in real mode), places the image in extended memory where
// the way has it, keeps the conventional memory the run needs and gives
// DOS back the rest, reads the 32-bit part of the image that DOS did not
// load (here, or in protected mode: vcpi.S, dpmi.S), installs the
// Ctrl-Break and
// critical-error handlers, sets up the descriptors and enters 32-bit
// protected mode, where dos_start32 runs main() (protected_entry.cc). Nothing
// here touches a file but the program's own.

#include "platform/dos/layout.h"

        .section .low.text, "ax"
        .code16
// In:  DS = ES = the PSP, CS = the image's paragraph, SS:SP the real-mode
//      stack (the EXE header sets them), interrupts enabled.
// Out: never returns: dos_start32 in protected mode, or the process ends
//      with EXIT_NO_WAY or EXIT_NO_MEMORY and one line on standard output.
        .globl dos_start16
dos_start16:
        cld
        mov     %ds, %bx
        mov     %cs, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %bx, dos_psp_segment
        // The environment's segment, before a DPMI host puts a selector
        // for it in the PSP.
        mov     %bx, %es
        mov     %es:PSP_ENVIRONMENT, %ax
        mov     %ax, dos_environment_segment
        push    %cs
        pop     %es
        call    is_386
        jc      .Lnot_386
        call    choose_way
        jc      .Lno_way
        call    place_image
        call    take_memory
        jc      .Lshort_of_memory
        call    install_handlers
        call    load_image
        call    describe_image
        cmpb    $0, dos_xms_held
        je      1f
        call    dos_xms_store_low
        jc      .Lunreadable
1:      cmpb    $WAY_DPMI, dos_way
        je      dos_dpmi_enter
        cmpb    $WAY_VCPI, dos_way
        je      dos_vcpi_enter

        // The raw way.
        cli
        lgdtl   dos_gdtr
        lidtl   dos_idtr_protected
        mov     %cr0, %eax
        or      $1, %eax
        mov     %eax, %cr0
        ljmpl   $SEL_CODE32, $raw_start32

.Lnot_386:
        mov     $not_386_text, %si
        jmp     dos_refuse
.Lno_way:
        mov     $no_way_text, %si
// Every way's refusal ends here: the line that says why, then the exit.
// In:  real or V86 mode; DS = ES = CS; SI the NUL-terminated line.
// Out: the process ends with EXIT_NO_WAY.
        .globl dos_refuse
dos_refuse:
        mov     $line, %di
        call    put_text
        call    write_line
        mov     $0x4C00 + EXIT_NO_WAY, %ax
        int     $0x21

        // "FaxCrier needs N KiB of conventional memory, M KiB are free":
        // N the program's block with all the run needs, M the most DOS
        // could give it (BX after the failed resize), both in KiB.
.Lshort_of_memory:
// Also a DPMI client's end that finds no memory for the image (dpmi.S):
// In: real mode, or 16-bit protected mode as a DPMI client; DS = ES =
// the real-mode part; BX the free paragraphs.
        .globl dos_short_of_memory
dos_short_of_memory:
        push    %bx
        call    give_back
        mov     $line, %di
        mov     $needs_text, %si
        call    put_text
        mov     dos_needed_paragraphs, %ax
        shr     $6, %ax
        call    put_decimal
        mov     $of_memory_text, %si
        call    put_text
        pop     %ax
        shr     $6, %ax
        call    put_decimal
        mov     $are_free_text, %si
        call    put_text
        call    write_line
        mov     $0x4C00 + EXIT_NO_MEMORY, %ax
        int     $0x21

// CF set when the CPU is older than a 386. An 8086 keeps FLAGS bits 12-15
// set, a 286 in real mode clear; only a 386 or later lets a program
// change them.
// In: nothing. Out: CF. Clobbers: AX, CX.
is_386:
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
        je      1f
        mov     %cx, %ax
        or      $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx
        popfw
        test    $0x7000, %ax
        jz      1f
        clc
        ret
1:      stc
        ret

// Sets dos_way and dos_extra_paragraphs (what the way keeps at the top of
// the program's block): a DPMI host that takes 32-bit clients, else real
// mode's raw switch, else in V86 mode a VCPI server; CF set when V86 mode
// offers neither.
// In: DS = ES = CS. Out: CF. Clobbers: AX, BX, CX, DX, SI, DI.
choose_way:
        mov     $0x1687, %ax
        int     $0x2F
        test    %ax, %ax
        jnz     1f
        test    $1, %bx                 // 32-bit clients
        jz      1f
        mov     %di, dos_dpmi_entry
        mov     %es, dos_dpmi_entry + 2
        mov     %si, dos_extra_paragraphs
        movb    $WAY_DPMI, dos_way
        push    %cs
        pop     %es
        clc
        ret
1:      push    %cs
        pop     %es
        // A 386 whose CR0.PE is set runs DOS in virtual-8086 mode.
        smsw    %ax
        test    $1, %al
        jnz     2f
        movb    $WAY_RAW, dos_way
        clc
        ret
2:      call    dos_vcpi_present
        jc      3f
        movb    $WAY_VCPI, dos_way
        movw    $VCPI_TABLE_PARAGRAPHS, dos_extra_paragraphs
3:      ret

// Where the image, its zeroed data, heap and stack go: into extended
// memory where the way offers it (the raw way: an XMS host's block,
// xms.S; VCPI: the server's pages, vcpi.S; the DPMI way: the host's
// memory, asked for once in protected mode, dpmi.S), else right behind
// the real-mode part, as DOS loaded it.
// Sets dos_image_paragraphs, what the program's block keeps behind the
// real-mode part's start: the whole image, or the real-mode part and the
// DOS area (transfer.h), whose linear address and transfer buffer's
// segment it sets then.
// In: DS = ES = CS. Clobbers: EAX, BX, DX.
place_image:
        movw    $__memory_paragraphs, dos_image_paragraphs
        movl    $__memory_end, dos_image_end
        cmpb    $WAY_DPMI, dos_way
        je      .Larea                  // the host's memory, asked for as its client
        cmpb    $WAY_VCPI, dos_way
        je      .Lvcpi
        call    dos_xms_place
        jc      .Lstays
        jmp     .Lblock
.Lvcpi: call    dos_vcpi_place
        jc      .Lvcpi_stays
        call    dos_xms_a20_on
.Lblock:
        movl    $__extended_end, dos_image_end
.Larea: movw    $__low_paragraphs + DOS_AREA_PARAGRAPHS, dos_image_paragraphs
        xor     %eax, %eax
        mov     %cs, %ax
        add     $__low_paragraphs, %ax
        mov     %ax, %bx
        add     $DOS_AREA_FIXED_BYTES / 16, %bx
        mov     %bx, dos_transfer_segment
        shl     $4, %eax
        mov     %eax, dos_area_linear
.Lstays:
        ret
.Lvcpi_stays:                           // no table for the image's pages
        movw    $VCPI_LOW_TABLE_PARAGRAPHS, dos_extra_paragraphs
        ret

// Resizes the program's block to the PSP, what it keeps of the image
// (dos_image_paragraphs) and the way's extra paragraphs, rounded up to
// whole KiB (so the line's N KiB are exactly what it asks for), giving
// DOS the rest.
// In: DS = ES = CS. Out: CF set when DOS has too little, BX then the most
// paragraphs it could give. Clobbers: AX, BX.
take_memory:
        mov     %cs, %bx
        sub     dos_psp_segment, %bx
        add     dos_image_paragraphs, %bx
        add     dos_extra_paragraphs, %bx
        add     $63, %bx
        and     $0xFFC0, %bx
        mov     %bx, dos_needed_paragraphs
        mov     dos_psp_segment, %es
        mov     $0x4A, %ah
        int     $0x21
        push    %cs
        pop     %es
        ret

// Reads the 32-bit part of the image from the program's own file, where
// it follows the header and the real-mode part that DOS loaded, to its
// place right behind the real-mode part. The file's path stands behind
// the environment's strings: their empty string, a word, then the path
// (DOS 3.0 and later). A failure ends the process as the program's own
// failed file operations end it: a run-time error of DOS's code (100
// for a file cut short), before any other file is touched.
// In: DS = ES = CS; the block holds the whole image.
// Out: the image in place. Clobbers: EAX, EBX, ECX, EDX, ESI, DI.
load_image:
        mov     dos_environment_segment, %es
        xor     %di, %di
        xor     %al, %al
1:      cmpb    $0, %es:(%di)           // the empty string ends them
        je      2f
        mov     $0xFFFF, %cx
        repne scasb
        jmp     1b
2:      add     $3, %di                 // past its NUL and the word
        push    %ds
        push    %es
        pop     %ds
        mov     %di, %dx
        mov     $0x3D40, %ax            // open, read-only, deny none
        int     $0x21
        pop     %ds
        push    %cs
        pop     %es
        jc      .Lunreadable
        mov     %ax, %bx
        mov     %ax, dos_image_file
        mov     $0x4200, %ax            // to the 32-bit part
        xor     %cx, %cx
        mov     $EXE_HEADER_BYTES + __low_end, %dx
        int     $0x21
        jc      .Lunreadable
        // Into the VCPI server's pages or a DPMI host's memory it is read
        // in protected mode (vcpi.S, dpmi.S).
        cmpl    $0, dos_area_linear
        je      1f
        cmpb    $0, dos_xms_held
        je      6f
1:
        mov     $__high_bytes, %esi
        mov     $__low_end, %ebp        // where it goes in the block
        mov     %cs, %di
        add     $__low_paragraphs, %di  // or the segment where it goes, a step at a time
3:      test    %esi, %esi
        jz      4f
        mov     $0x8000, %ecx
        cmp     %ecx, %esi
        jae     5f
        mov     %esi, %ecx
5:      push    %ds
        cmpb    $0, dos_xms_held
        je      7f
        mov     dos_transfer_segment, %ds
        jmp     8f
7:      mov     %di, %ds
8:      xor     %dx, %dx
        mov     $0x3F, %ah
        int     $0x21
        pop     %ds
        jc      .Lunreadable
        cmp     %cx, %ax
        mov     $100, %ax               // the file ends before the image
        jne     .Lunreadable
        cmpb    $0, dos_xms_held
        je      9f
        push    %bx
        push    %esi
        call    dos_xms_store
        pop     %esi
        pop     %bx
        jc      .Lunreadable
9:      sub     %ecx, %esi
        add     %ecx, %ebp
        add     $0x8000 / 16, %di
        jmp     3b
4:      mov     $0x3E, %ah
        int     $0x21
6:      ret

        // "Runtime error NNN at 0000:OOOO.": NNN DOS's code in AX (for
        // the "fail on INT 24h" that the critical-error handler causes,
        // the error behind it), OOOO the start-up's place.
// Also a DPMI client's end when the image cannot be read (dpmi.S).
// In: AX the DOS error; as dos_short_of_memory.
        .globl dos_unreadable
dos_unreadable:
.Lunreadable:
        cmp     $83, %ax
        jne     8f
        mov     $0x5900, %ax
        xor     %bx, %bx
        call    dos21
8:      push    %ax
        mov     $line, %di
        mov     $runtime_error_text, %si
        call    put_text
        pop     %ax
        push    %ax
        mov     $100, %bx
        xor     %dx, %dx
        div     %bx                     // three digits: hundreds first
        add     $'0', %al
        stosb
        mov     %dx, %ax
        mov     $10, %bl
        div     %bl
        add     $'0' * 0x101, %ax
        stosw
        mov     $at_text, %si
        call    put_text
        mov     $load_image, %ax
        mov     $4, %cx
6:      rol     $4, %ax
        push    %ax
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     7f
        add     $'A' - '9' - 1, %al
7:      stosb
        pop     %ax
        loop    6b
        mov     $stop_text, %si
        call    put_text
        call    write_line
        call    give_back
        pop     %ax
        mov     $0x4C, %ah
        int     $0x21

// Ctrl-Break only notes that it came; a critical error fails the call
// that met it (handlers.S). DOS puts back the caller's vectors from the
// PSP when the process ends.
// In: DS = CS. Clobbers: AX, DX.
install_handlers:
        mov     $0x2523, %ax
        mov     $dos_break_handler, %dx
        int     $0x21
        mov     $0x2524, %ax
        mov     $dos_critical_error_handler, %dx
        int     $0x21
        ret

// The descriptors based at the image's paragraph, the TSS's at the TSS,
// the GDTR's and IDTR's linear bases, the gate's real-mode entry.
// In: DS = CS. Clobbers: EAX, CX, SI.
describe_image:
        xor     %eax, %eax
        mov     %cs, %ax
        mov     %ax, dos_real_entry + 2
        shl     $4, %eax
        mov     %eax, dos_low_base
        cmpl    $0, dos_image_base      // an XMS host's block, else the image where it is
        jne     2f
        mov     %eax, dos_image_base
2:      mov     dos_image_base, %eax
        mov     $dos_gdt + SEL_CODE32, %si
        call    set_base
        mov     $dos_gdt + SEL_DATA32, %si
        call    set_base
        // Real mode's 16-bit descriptors: the real-mode part where DOS
        // loaded it, which the gate's switches run through.
        mov     dos_low_base, %eax
        mov     $dos_gdt + SEL_CODE16, %si
        call    set_base
        mov     $dos_gdt + SEL_DATA16, %si
        call    set_base
        mov     dos_image_base, %eax
        add     $dos_tss, %eax
        mov     $dos_gdt + SEL_TSS, %si
        call    set_base
        mov     dos_image_base, %eax
        add     $dos_fault_tss, %eax
        mov     $dos_gdt + SEL_FAULT_TSS, %si
        call    set_base
        mov     dos_image_base, %eax
        add     $dos_gdt, %eax
        mov     %eax, dos_gdtr + 2
        mov     dos_image_base, %eax
        add     $dos_idt, %eax
        mov     %eax, dos_idtr_protected + 2
        ret

// In: DS:SI a descriptor, EAX its base. Clobbers: nothing else.
set_base:
        mov     %ax, 2(%si)
        ror     $16, %eax
        mov     %al, 4(%si)
        mov     %ah, 7(%si)
        ror     $16, %eax
        ret

// Appends the NUL-terminated text at DS:SI to ES:DI.
// Clobbers: AL, SI; DI advanced.
put_text:
        lodsb
        test    %al, %al
        jz      1f
        stosb
        jmp     put_text
1:      ret

// Appends AX in decimal to ES:DI. Clobbers: AX, BX, CX, DX; DI advanced.
put_decimal:
        mov     $10, %bx
        xor     %cx, %cx
1:      xor     %dx, %dx
        div     %bx
        push    %dx
        inc     %cx
        test    %ax, %ax
        jnz     1b
2:      pop     %ax
        add     $'0', %al
        stosb
        loop    2b
        ret

// Writes `line` up to DI to standard output.
// Clobbers: AX, BX, CX, DX.
write_line:
        mov     $line, %dx
        mov     %di, %cx
        sub     %dx, %cx
        mov     $1, %bx
        mov     $0x40, %ah
        call    dos21
        ret

// What the start-up holds outside DOS's memory given back before its
// end; a DPMI client's host gives back its own.
// In: DS = the real-mode part. Clobbers: AX, BX, EDX.
give_back:
        cmpb    $0, dos_dpmi_client
        jne     1f
        call    dos_give_back
1:      ret

// INT 21h from the start-up: in real or V86 mode itself; as a DPMI client
// in 16-bit protected mode (dos_dpmi_client set) through the host's
// "simulate a real-mode interrupt" (INT 31h AX=0300h), with DS and ES the
// segment in dos21_segment, else the real-mode part's.
// In: the call's registers, DS = ES = the real-mode part (a selector of
// it as a client). Out: the call's EAX, EBX, ECX, EDX and CF.
        .globl dos21
dos21:
        cmpb    $0, dos_dpmi_client
        jne     1f
        int     $0x21
        ret
1:      mov     %eax, call_eax
        mov     %ebx, call_ebx
        mov     %ecx, call_ecx
        mov     %edx, call_edx
        mov     dos21_segment, %ax
        test    %ax, %ax
        jnz     2f
        mov     dos_real_entry + 2, %ax
2:      mov     %ax, call_ds
        mov     %ax, call_es
        movw    $0x0202, call_flags     // interrupts enabled
        movl    $0, call_sp             // SP and SS 0: the host's stack
        push    %edi
        push    %es
        push    %ds
        pop     %es
        mov     $0x0300, %ax
        mov     $0x21, %bx
        xor     %cx, %cx
        mov     $real_mode_call, %edi
        int     $0x31
        pop     %es
        pop     %edi
        jc      3f
        mov     call_eax, %eax
        mov     call_ebx, %ebx
        mov     call_ecx, %ecx
        mov     call_edx, %edx
        testb   $1, call_flags
        jnz     3f
        clc
        ret
3:      stc
        ret

        .code32
// The raw way's first steps in protected mode: the task register names
// the program's TSS, where a double fault's task switch keeps the state
// it leaves (it stays loaded across the gate's trips to real mode).
raw_start32:
        mov     $SEL_TSS, %ax
        ltr     %ax
        jmp     dos_start32

// In:  protected mode by any way; CS the program's code selector (based
//      at the image), interrupts as the way leaves them.
// Out: never returns: the process ends with main()'s status.
        .globl dos_start32
dos_start32:
        mov     %cs:dos_sel_data, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %gs
        mov     %ax, %ss
        mov     $__stack_top, %esp
        mov     %cs:dos_sel_flat, %ax
        mov     %ax, %fs
        // Zero the program's zero-initialised data, four bytes a step (the
        // linker script aligns both ends to 16).
        mov     $__bss_start, %edi
        mov     $__bss_zero_end, %ecx
        sub     %edi, %ecx
        shr     $2, %ecx
        xor     %eax, %eax
        rep stosl
        call    DosPrepare              // the gate of the way, the constructors
        // main(int, char**): built freestanding, main is an ordinary C++
        // function and has its C++ name. The DOS platform reads the
        // parameters from the PSP itself.
        pushl   $0
        pushl   $0
        call    _Z4mainiPPc
        pushl   %eax
        call    DosExit
1:      hlt
        jmp     1b

        .section .low.data, "aw"
not_386_text:
        .asciz  "FaxCrier needs a 386; this CPU is older\r\n"
no_way_text:
        .asciz  "V86 mode without VCPI or DPMI: load EMM386, JEMM or a DPMI host, or leave the memory manager out\r\n"
needs_text:
        .asciz  "FaxCrier needs "
of_memory_text:
        .asciz  " KiB of conventional memory, "
are_free_text:
        .asciz  " KiB are free\r\n"
runtime_error_text:
        .asciz  "Runtime error "
at_text:
        .asciz  " at 0000:"
stop_text:
        .asciz  ".\r\n"
line:
        .fill   112, 1, 0

        // INT 31h AX=0300h's real-mode call structure (dos21).
        .balign 4
real_mode_call:
        .long   0, 0, 0, 0              // EDI, ESI, EBP, reserved
call_ebx:
        .long   0
call_edx:
        .long   0
call_ecx:
        .long   0
call_eax:
        .long   0
call_flags:
        .word   0
call_es:
        .word   0
call_ds:
        .word   0
        .word   0, 0, 0, 0              // FS, GS, IP, CS
call_sp:
        .word   0, 0                    // SP, SS
        .globl dos21_segment, dos_dpmi_client
dos21_segment:
        .word   0
dos_dpmi_client:
        .byte   0

        .balign 4
        .globl dos_psp_segment, dos_image_base, dos_way, dos_extra_paragraphs
        .globl dos_sel_code, dos_sel_data, dos_sel_flat, dos_needed_paragraphs
        .globl dos_environment_segment, dos_low_base, dos_area_linear, dos_image_end
        .globl dos_transfer_segment, dos_image_paragraphs, dos_image_file
dos_image_base:                         // where the descriptors of the image are based
        .long   0
dos_image_end:                          // the end of the memory behind the image's start
        .long   0
dos_low_base:                           // where DOS loaded the real-mode part
        .long   0
dos_area_linear:                        // the DOS area (transfer.h), 0 while the image is low
        .long   0
dos_psp_segment:
        .word   0
dos_extra_paragraphs:
        .word   0
dos_environment_segment:
        .word   0
dos_needed_paragraphs:
        .word   0
dos_image_paragraphs:                   // what the program's block keeps of the image
        .word   0
dos_transfer_segment:                   // the transfer buffer's (transfer.h)
        .word   0
dos_image_file:                         // the program's own file, while the start-up reads it
        .word   0
dos_sel_code:
        .word   SEL_CODE32
dos_sel_data:
        .word   SEL_DATA32
dos_sel_flat:
        .word   SEL_FLAT
dos_way:
        .byte   WAY_RAW

        .balign 8
        .globl dos_gdt
dos_gdt:
        .quad   0
        // 32-bit code and data, 4 GiB limit; 16-bit code and data with the
        // 64 KiB limit that real mode expects; the flat data at linear 0;
        // the TSS that VCPI's switch loads; the VCPI server's three.
        .quad   0x00CF9A000000FFFF      // SEL_CODE32
        .quad   0x00CF92000000FFFF      // SEL_DATA32
        .quad   0x00009A000000FFFF      // SEL_CODE16
        .quad   0x000092000000FFFF      // SEL_DATA16
        .quad   0x00CF92000000FFFF      // SEL_FLAT
        .quad   0x0000890000000067      // SEL_TSS: 104 bytes, available
        .quad   0, 0, 0                 // SEL_VCPI
        .quad   0x0000890000000067      // SEL_FAULT_TSS: 104 bytes, available
dos_gdt_end:
        .if     (dos_gdt_end - dos_gdt) != GDT_ENTRIES * 8
        .error  "the GDT must hold GDT_ENTRIES descriptors"
        .endif
        .balign 4
        .word   0
        .globl dos_gdtr
dos_gdtr:
        .word   dos_gdt_end - dos_gdt - 1
        .long   0
        .word   0
        .globl dos_idtr_protected, dos_idtr_real
dos_idtr_protected:
        .word   IDT_GATES * 8 - 1       // the exception gates of handlers.S
        .long   0
        .word   0
dos_idtr_real:
        .word   0x3FF
        .long   0
        .globl dos_real_entry
dos_real_entry:                         // far pointer to the raw gate's real-mode part
        .word   dos_gate_real
        .word   0

        // The program's TSS, which VCPI's switch to protected mode and the
        // raw way load; the program never changes privilege, and only a
        // double fault changes task, saving the state it leaves here.
        .balign 4
        .globl dos_tss
dos_tss:
        .fill   TSS_IO_MAP, 1, 0
        .word   TSS_SIZE                // no I/O permission map
        .if     (. - dos_tss) != TSS_SIZE
        .error  "the TSS is 104 bytes"
        .endif

        // The real-mode stack: DOS, the BIOS and the hardware interrupts
        // served during a call run on it (DOS switches to stacks of its
        // own; a DPMI host brings its own).
        .balign 16
        .fill   2560, 1, 0
        .globl dos_real_stack_top
dos_real_stack_top:
