// DPMIHOST.EXE, the DOS tests' own DPMI 0.9 host for 32-bit clients: the
// resident part that DOS and the CPU see (the multiplex answer, the
// mode-switch entry, the switches between real or V86 mode and protected
// mode, the interrupt and exception entries, the client's end) and the
// installation. What a client asks through INT 31h, and where each
// interrupt goes, is decided in dpmihost.cc.
//
// The host runs at privilege 0 in segments based at its own paragraph, so
// an offset here is the same in real and in protected mode; the client
// runs at privilege 3 with IOPL 3 in descriptors of the host's LDT. In
// real mode the host switches with CR0.PE itself, A20 enabled for the
// client's lifetime; in V86 mode it switches through the VCPI server
// (INT 67h AX=DE0Ch both ways), with its own page directory whose first
// table the server fills and whose free entries map the host's pool.

#include "host_layout.h"

// The real-mode call structure (INT 31h AX=0300h), at rm_regs.
#define RC_EDI 0x00
#define RC_ESI 0x04
#define RC_EBP 0x08
#define RC_EBX 0x10
#define RC_EDX 0x14
#define RC_ECX 0x18
#define RC_EAX 0x1C
#define RC_FLAGS 0x20
#define RC_ES 0x22
#define RC_DS 0x24
#define RC_FS 0x26
#define RC_GS 0x28
#define RC_IP 0x2A
#define RC_CS 0x2C
#define RC_SIZE 0x32

#define FRAME_BYTES 76          // struct Frame in dpmihost.cc
#define TSS_BUSY 0x02

        .section .text.start, "ax"
        .code16
        .globl _start
_start:
        jmp     install

        .text
// ---------------------------------------------------------------- real mode

// INT 2Fh: AX=1687h, the DPMI host's answer; the tests' status call;
// everything else goes on down the chain.
int2f_handler:
        cmp     $0x1687, %ax
        je      1f
        cmp     $STATUS_CALL, %ax
        je      2f
        ljmpw   *%cs:old_int2f
1:      xor     %ax, %ax
        mov     $1, %bx                 // 32-bit clients
        mov     $3, %cl                 // a 386
        mov     $0x005A, %dx            // 0.90
        mov     $PRIVATE_PARAGRAPHS, %si
        push    %cs
        pop     %es
        mov     $mode_switch_entry, %di
        iret
2:      mov     $STATUS_SIGNATURE, %ax
        mov     %cs:refused_count, %bx
        mov     %cs:clients_run, %cx
        mov     %cs:refusals_kept, %dx
        push    %cs
        pop     %es
        mov     $refused_list, %di
        iret

// The mode-switch entry, far-called by the client in real (or V86) mode:
// AX bit 0 set for a 32-bit client, ES its private paragraphs. Returns in
// protected mode with CF clear, or in real mode with CF set and AX the
// error (a 16-bit client, a client already running).
mode_switch_entry:
        test    $1, %al
        jz      .Lrefuse_16bit
        cmpb    $0, %cs:client_active
        jne     .Lrefuse_busy
        mov     %ds, %cs:client_ds
        mov     %ss, %cs:client_ss
        mov     %sp, %cs:client_sp
        mov     %es, %cs:client_private
        pushfw
        popw    %cs:client_flags
        mov     %ebx, %cs:client_ebx
        mov     %ecx, %cs:client_ecx
        mov     %edx, %cs:client_edx
        mov     %esi, %cs:client_esi
        mov     %edi, %cs:client_edi
        mov     %ebp, %cs:client_ebp
        mov     %sp, %bp
        mov     (%bp), %ax
        mov     %ax, %cs:client_ip
        mov     2(%bp), %ax
        mov     %ax, %cs:client_cs
        mov     %cs:client_ebp, %ebp
        push    %cs
        pop     %ds
        mov     $0x62, %ah
        int     $0x21
        mov     %bx, client_psp
        // Every end of the client, however DOS reaches it, passes
        // client_ended first: the PSP's terminate address.
        mov     %bx, %es
        mov     %es:0x0A, %eax
        mov     %eax, saved_terminate
        movw    $client_ended, %es:0x0A
        mov     %cs, %es:0x0C
        mov     %es:0x2C, %ax
        mov     %ax, client_environment
        cmpb    $MODE_RAW, host_mode
        jne     1f
        call    a20_enable
1:      movb    $1, client_active
        cli
        movl    $host_stack_top, host_saved_esp
        movl    $pm_initial, pm_continue
        jmp     go_up

.Lrefuse_16bit:
        mov     $0x8021, %ax
        stc
        lret
.Lrefuse_busy:
        mov     $0x8011, %ax
        stc
        lret

// Up to protected mode, on to pm_arrive, then pm_continue.
// In: DS = the host; interrupts disabled.
go_up:
        // NT clear before protected mode, where an IRET with NT set would
        // return to a task: DOSBox sets it in the flags a program's parent
        // gets back, and its POPF leaves NT as it is; IRET takes it.
        pushw   $0x0002
        pushw   %cs
        pushw   $1f
        iret
1:      cmpb    $MODE_VCPI, host_mode
        je      2f
        lgdtl   gdtr
        lidtl   idtr
        mov     %cr0, %eax
        or      $1, %eax
        mov     %eax, %cr0
        ljmpl   $SEL_CODE32, $pm_arrive
2:      andb    $~TSS_BUSY & 0xFF, gdt + SEL_TSS + 5
        mov     switch_linear, %esi
        mov     $0xDE0C, %ax
        int     $0x67

// Back from protected mode (raw_down or the VCPI server): the call in
// rm_regs, then up again.
raw_side:
        mov     %cs, %ax
        mov     %ax, %ds
        lidtl   real_idtr
        mov     rm_ss, %ss
        mov     rm_sp, %sp
        jmp     rm_common
v86_side:
        mov     %cs, %ax
        mov     %ax, %ds
rm_common:
        call    rm_issue
        cli
        jmp     go_up

// Issues the call described by rm_regs, rm_kind and rm_vector with the
// structure's registers, and stores the registers and flags it returns.
// In: DS = the host. Out: DS = the host, interrupts disabled.
rm_issue:
        cmpb    $RM_INTERRUPT, rm_kind
        jne     1f
        movzbw  rm_vector, %bx
        shl     $2, %bx
        xor     %ax, %ax
        mov     %ax, %es
        mov     %es:(%bx), %eax
        jmp     2f
1:      mov     rm_regs + RC_IP, %eax
2:      mov     %eax, rm_target
        mov     rm_regs + RC_ES, %es
        mov     rm_regs + RC_FS, %fs
        mov     rm_regs + RC_GS, %gs
        mov     rm_regs + RC_EAX, %eax
        mov     rm_regs + RC_EBX, %ebx
        mov     rm_regs + RC_ECX, %ecx
        mov     rm_regs + RC_EDX, %edx
        mov     rm_regs + RC_ESI, %esi
        mov     rm_regs + RC_EDI, %edi
        mov     rm_regs + RC_EBP, %ebp
        cmpb    $RM_FAR_CALL, rm_kind
        jne     3f
        pushw   rm_regs + RC_FLAGS
        popfw
        jmp     4f
3:      pushw   rm_regs + RC_FLAGS      // as INT does: the flags, then the handler with IF clear
        cli
4:      mov     rm_regs + RC_DS, %ds
        lcallw  *%cs:rm_target
        cli
        mov     %eax, %cs:rm_regs + RC_EAX
        mov     %ebx, %cs:rm_regs + RC_EBX
        mov     %ecx, %cs:rm_regs + RC_ECX
        mov     %edx, %cs:rm_regs + RC_EDX
        mov     %esi, %cs:rm_regs + RC_ESI
        mov     %edi, %cs:rm_regs + RC_EDI
        mov     %ebp, %cs:rm_regs + RC_EBP
        pushfw
        popw    %cs:rm_regs + RC_FLAGS
        mov     %ds, %cs:rm_regs + RC_DS
        mov     %es, %cs:rm_regs + RC_ES
        mov     %fs, %cs:rm_regs + RC_FS
        mov     %gs, %cs:rm_regs + RC_GS
        mov     %cs, %ax
        mov     %ax, %ds
        ret

// Where DOS goes when the client ends, whichever way: the host forgets
// the client, puts back the real-mode vectors it set, INT 22h and A20,
// and goes on to the parent's terminate address.
// In: DOS's state after the end, the parent's stack.
client_ended:
        pushfw                          // the parent gets DOS's flags (CF clear: EXEC succeeded)
        cli
        push    %ds
        push    %es
        pushal
        mov     %cs, %ax
        mov     %ax, %ds
        xor     %ax, %ax
        mov     %ax, %es
        mov     saved_vector_count, %cx
        mov     $saved_vectors, %si
        jcxz    2f
1:      movzbw  (%si), %bx
        shl     $2, %bx
        mov     2(%si), %eax
        mov     %eax, %es:(%bx)
        add     $6, %si
        loop    1b
2:      movw    $0, saved_vector_count
        mov     saved_terminate, %eax
        mov     %eax, %es:0x22 * 4
        cmpb    $MODE_RAW, host_mode
        jne     3f
        call    a20_restore
3:      movb    $0, client_active
        popal
        pop     %es
        pop     %ds
        popfw
        ljmpw   *%cs:saved_terminate

// A20 on for the client's lifetime: XMS's local enable where there is an
// XMS host, else the BIOS, else port 92h; untouched when already on.
// In: DS = the host. Clobbers: AX, BX.
a20_enable:
        movb    $A20_UNTOUCHED, a20_done
        cmpw    $0, xms_entry + 2
        je      1f
        mov     $0x05, %ah
        lcallw  *xms_entry
        movb    $A20_XMS, a20_done
        ret
1:      call    a20_is_on
        jnc     2f
        mov     $0x2401, %ax
        int     $0x15
        call    a20_is_on
        jc      3f
        movb    $A20_BIOS, a20_done
2:      ret
3:      in      $0x92, %al
        or      $2, %al
        and     $0xFE, %al
        out     %al, $0x92
        movb    $A20_PORT92, a20_done
        ret

// A20 as a20_enable found it. In: DS = the host. Clobbers: AX, BX.
a20_restore:
        mov     a20_done, %al
        movb    $A20_UNTOUCHED, a20_done
        cmp     $A20_XMS, %al
        jne     1f
        mov     $0x06, %ah
        lcallw  *xms_entry
        ret
1:      cmp     $A20_BIOS, %al
        jne     2f
        mov     $0x2400, %ax
        int     $0x15
        ret
2:      cmp     $A20_PORT92, %al
        jne     3f
        in      $0x92, %al
        and     $0xFC, %al
        out     %al, $0x92
3:      ret

// CF clear when A20 is on: a word at 0000:0500 changed shows at
// FFFF:0510 only when the address wraps. Clobbers: AX, BX.
a20_is_on:
        push    %ds
        push    %es
        pushfw
        cli
        xor     %ax, %ax
        mov     %ax, %ds
        not     %ax
        mov     %ax, %es
        mov     0x500, %bx
        movw    $0x5AA5, 0x500
        cmpw    $0x5AA5, %es:0x510
        jne     1f
        movw    $0xA55A, 0x500
        cmpw    $0xA55A, %es:0x510
1:      mov     %bx, 0x500
        je      2f
        popfw
        clc
        jmp     3f
2:      popfw
        stc
3:      pop     %es
        pop     %ds
        ret

        .globl rm_retf_stub
rm_retf_stub:                           // 0305h's real-mode state routine: nothing to keep
        lret

// ------------------------------------------------------- protected mode

        .code16
// The raw way down: real-mode limits in every segment register, PE off.
raw_down:
        mov     $SEL_DATA16, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %fs
        mov     %ax, %gs
        mov     %ax, %ss
        mov     %cr0, %eax
        and     $0xFFFFFFFE, %eax
        mov     %eax, %cr0
        ljmpw   *%cs:raw_side_far

        .code32
// Either way up arrives here: the host's selectors and stack, and in the
// raw way its TR and LDTR (the VCPI server loads them from the switch
// structure).
pm_arrive:
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %ss
        xor     %eax, %eax
        mov     %ax, %fs
        mov     %ax, %gs
        mov     host_saved_esp, %esp
        pushl   $0x0002                 // interrupts off, DF clear
        popfl
        cmpb    $MODE_RAW, host_mode
        jne     1f
        andb    $~TSS_BUSY & 0xFF, gdt + SEL_TSS + 5
        mov     $SEL_TSS, %ax
        ltr     %ax
        mov     $SEL_LDT, %ax
        lldt    %ax
1:      jmp     *pm_continue

// The client's first entry: dpmihost.cc fills the frame it starts with.
pm_initial:
        sub     $FRAME_BYTES, %esp
        push    %esp
        call    client_start
        add     $4, %esp
        jmp     frame_return

// The call in rm_regs in real (or V86) mode, from the C++ side.
// Clobbers: EAX, ECX, EDX (the C calling convention's).
        .globl real_call
real_call:
        push    %ebp
        push    %ebx
        push    %esi
        push    %edi
        mov     %esp, host_saved_esp
        movl    $pm_back, pm_continue
        cmpb    $MODE_VCPI, host_mode
        je      1f
        ljmpl   $SEL_CODE16, $raw_down
1:      movzwl  host_segment, %eax
        pushl   %eax                    // GS
        pushl   %eax                    // FS
        pushl   %eax                    // DS
        pushl   %eax                    // ES
        movzwl  rm_ss, %ecx
        pushl   %ecx                    // SS
        movzwl  rm_sp, %ecx
        pushl   %ecx                    // ESP
        pushl   $0                      // EFLAGS (the server's)
        pushl   %eax                    // CS
        pushl   $v86_side               // EIP
        mov     $SEL_FLAT, %ax
        mov     %ax, %ds
        mov     $0xDE0C, %eax
        lcalll  *%cs:server_entry
pm_back:
        pop     %edi
        pop     %esi
        pop     %ebx
        pop     %ebp
        ret

// The interrupt and exception entries: one slot of 8 bytes per vector
// (the IDT points at stubs + 8 * vector). Each pushes an error code (0
// where the CPU pushed none) and the vector; bit 8 of the vector marks a
// hardware interrupt where the vector alone cannot tell (08h-0Fh are
// the master PIC's as well as exceptions).
        .balign 8
stubs:
        .set    vector, 0
        .rept   256
        .balign 8
        .if vector == 8
        jmp     err_stub_8
        .elseif vector == 10
        jmp     err_stub_10
        .elseif vector == 11
        jmp     err_stub_11
        .elseif vector == 12
        jmp     err_stub_12
        .elseif vector == 13
        jmp     err_stub_13
        .elseif vector == 14
        jmp     err_stub_14
        .else
        .byte   0x6A, vector            // push imm8 (sign-extended; masked below)
        jmp     int_noerr
        .endif
        .set    vector, vector + 1
        .endr

// Vectors where the CPU may push an error code: an exception unless the
// master PIC has the line in service.
        .macro  err_stub v
err_stub_\v:
        push    %eax
        mov     $0x0B, %al              // OCW3: read the in-service register
        out     %al, $0x20
        in      $0x20, %al
        mov     %al, %ah
        mov     $0x0A, %al              // and back to the request register
        out     %al, $0x20
        test    $(1 << (\v - 8)), %ah
        pop     %eax
        jnz     1f
        pushl   $\v
        jmp     int_common
1:      pushl   $0
        pushl   $(\v | 0x100)
        jmp     int_common
        .endm
        err_stub 8
        err_stub 10
        err_stub 11
        err_stub 12
        err_stub 13
        err_stub 14

int_noerr:
        pushl   (%esp)
        movl    $0, 4(%esp)
        andl    $0xFF, (%esp)
int_common:
        pushal
        push    %ds
        push    %es
        push    %fs
        push    %gs
        mov     $SEL_DATA32, %ax
        mov     %ax, %ds
        mov     %ax, %es
        cld
        push    %esp
        call    host_dispatch
        add     $4, %esp
frame_return:
        pop     %gs
        pop     %fs
        pop     %es
        pop     %ds
        popal
        add     $8, %esp
        iretl

// Code at the client's privilege (SEL_CODE3): where a client's exception
// handler returns, the default exception handler, the default handlers
// of the protected-mode interrupt vectors (INT F6h, then the vector),
// 0305h's protected-mode state routine.
        .globl exc_return_stub, default_exc_stub, default_int_stubs, pm_retf_stub
exc_return_stub:
        int     $0xF3
default_exc_stub:
        int     $0xF4
pm_retf_stub:
        lret
default_int_stubs:
        .set    vector, 0
        .rept   256
        .byte   0xCD, 0xF6, vector
        .set    vector, vector + 1
        .endr

// ------------------------------------------------------------ installation
        .code16
install:
        cld
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        mov     %cs, host_segment
        mov     %cs, raw_side_far + 2
        movzwl  host_segment, %eax
        shl     $4, %eax
        mov     %eax, host_linear
        call    read_switches
        mov     $STATUS_CALL, %ax
        int     $0x2F
        cmp     $STATUS_SIGNATURE, %ax
        je      .Lresident
        cmpb    $0, want_status
        jne     .Lnot_resident
        mov     $0x1687, %ax
        int     $0x2F
        test    %ax, %ax
        jz      .Lother_host
        push    %cs
        pop     %es
        movw    $__image_paragraphs, keep_paragraphs
        smsw    %ax
        test    $1, %al
        jnz     1f
        movb    $MODE_RAW, host_mode
        call    raw_pool
        jmp     2f
1:      call    vcpi_present
        jc      .Lno_vcpi
        movb    $MODE_VCPI, host_mode
        call    vcpi_setup
        jc      .Lvcpi_refused
2:      call    build_tables
        mov     $0x352F, %ax
        int     $0x21
        mov     %bx, old_int2f
        mov     %es, old_int2f + 2
        push    %cs
        pop     %es
        mov     $0x252F, %ax
        mov     $int2f_handler, %dx
        int     $0x21
        // The environment is not needed resident.
        mov     %cs:0x2C, %ax
        test    %ax, %ax
        jz      3f
        mov     %ax, %es
        mov     $0x49, %ah
        int     $0x21
        movw    $0, %cs:0x2C
        push    %cs
        pop     %es
3:      mov     $line, %di
        mov     $resident_text, %si
        call    put_text
        mov     $raw_text, %si
        cmpb    $MODE_RAW, host_mode
        je      4f
        mov     $vcpi_text, %si
4:      call    put_text
        mov     pool_bytes, %eax
        shr     $10, %eax
        call    put_decimal
        mov     $kib_text, %si
        call    put_text
        call    write_line
        mov     $0x3100, %ax
        mov     keep_paragraphs, %dx
        int     $0x21

.Lresident:
        cmpb    $0, want_status
        jne     .Lstatus
        mov     $already_text, %si
        mov     $0x4C00, %bp
        jmp     .Lsay
.Lnot_resident:
        mov     $not_resident_text, %si
        mov     $0x4C02, %bp
        jmp     .Lsay
.Lother_host:
        mov     $other_host_text, %si
        mov     $0x4C03, %bp
        jmp     .Lsay
.Lno_vcpi:
        mov     $no_vcpi_text, %si
        mov     $0x4C04, %bp
        jmp     .Lsay
.Lvcpi_refused:
        mov     $vcpi_refused_text, %si
        mov     $0x4C05, %bp
.Lsay:
        push    %cs
        pop     %es
        mov     $line, %di
        call    put_text
        call    write_line
        mov     %bp, %ax
        int     $0x21

// "DPMIHOST: 3 clients, 1 refused: 0306h/8001h", errorlevel 1 when any
// call was refused.
.Lstatus:
        push    %es
        push    %di
        push    %dx
        push    %bx
        push    %cx
        push    %cs
        pop     %es
        mov     $line, %di
        mov     $name_text, %si
        call    put_text
        pop     %ax
        movzwl  %ax, %eax
        call    put_decimal
        mov     $clients_text, %si
        call    put_text
        pop     %ax
        mov     %ax, %bp
        movzwl  %ax, %eax
        call    put_decimal
        mov     $refused_text, %si
        call    put_text
        pop     %cx
        pop     %si
        pop     %ds
        jcxz    2f
1:      mov     $' ', %al
        stosb
        lodsw
        call    put_hex16
        mov     $'/', %al
        stosb
        lodsw
        call    put_hex16
        loop    1b
2:      push    %cs
        pop     %ds
        mov     $crlf_text, %si
        call    put_text
        call    write_line
        mov     $0x4C00, %ax
        test    %bp, %bp
        jz      3f
        mov     $0x4C01, %ax
3:      int     $0x21

// /S: the status of the resident host; /V: a line on standard error for
// each refused call; /L: a pool of 64 KiB, less than a client such as
// FAXCRIER.EXE asks for.
read_switches:
        mov     $0x81, %si
        movzbw  0x80, %cx
        jcxz    3f
1:      lodsb
        cmp     $'/', %al
        jne     2f
        mov     (%si), %al
        and     $0xDF, %al
        cmp     $'S', %al
        jne     4f
        movb    $1, want_status
4:      cmp     $'L', %al
        jne     5f
        movw    $64, pool_kib_most
5:      cmp     $'V', %al
        jne     2f
        movb    $1, verbose
2:      loop    1b
3:      ret

// The pool in real mode: an XMS block (locked, so its linear address is
// known) where there is an XMS host, else the extended memory INT 15h
// AH=88h reports, above the HMA. Up to 4 MiB.
raw_pool:
        mov     $0x4300, %ax
        int     $0x2F
        cmp     $0x80, %al
        jne     2f
        mov     $0x4310, %ax
        int     $0x2F
        mov     %bx, xms_entry
        mov     %es, xms_entry + 2
        push    %cs
        pop     %es
        mov     $0x08, %ah
        lcallw  *xms_entry
        cmp     pool_kib_most, %ax
        jbe     1f
        mov     pool_kib_most, %ax
1:      and     $0xFFFC, %ax
        jz      4f
        mov     %ax, %dx
        movzwl  %ax, %eax
        shl     $10, %eax
        mov     %eax, pool_bytes
        mov     $0x09, %ah
        lcallw  *xms_entry
        test    %ax, %ax
        jz      4f
        mov     %dx, xms_handle
        mov     $0x0C, %ah
        lcallw  *xms_entry
        test    %ax, %ax
        jz      4f
        mov     %bx, pool_linear
        mov     %dx, pool_linear + 2
        ret
2:      mov     $0x88, %ah
        int     $0x15
        jc      4f
        sub     $64, %ax
        jbe     4f
        cmp     pool_kib_most, %ax
        jbe     3f
        mov     pool_kib_most, %ax
3:      and     $0xFFFC, %ax
        movzwl  %ax, %eax
        shl     $10, %eax
        mov     %eax, pool_bytes
        movl    $0x110000, pool_linear
        ret
4:      movl    $0, pool_bytes
        ret

// CF clear when INT 67h answers DE00h.
vcpi_present:
        push    %es
        xor     %ax, %ax
        mov     %ax, %es
        mov     %es:0x67 * 4 + 2, %ax
        pop     %es
        test    %ax, %ax
        jz      1f
        mov     $0xDE00, %ax
        int     $0x67
        test    %ah, %ah
        jnz     1f
        clc
        ret
1:      stc
        ret

// The page directory and the first table, two pages on page boundaries
// behind the host's image and kept with it; the server fills the table's
// first megabyte and its three descriptors; the table's free entries
// take as many of the server's pages as they hold: the pool.
// Out: CF set when the server refuses. Clobbers: everything but DS, ES.
vcpi_setup:
        mov     %cs, %ax
        add     $__image_paragraphs + 0xFF, %ax
        and     $0xFF00, %ax
        mov     %ax, directory_segment
        add     $0x200, %ax
        mov     %cs, %bx
        sub     %bx, %ax
        mov     %ax, keep_paragraphs
        push    %es
        mov     directory_segment, %es
        xor     %di, %di
        mov     $0x1000, %cx
        xor     %ax, %ax
        rep stosw
        mov     directory_segment, %ax
        add     $0x100, %ax
        mov     %ax, %es
        xor     %di, %di
        mov     $gdt + SEL_VCPI, %si
        mov     $0xDE01, %ax
        int     $0x67
        test    %ah, %ah
        jnz     .Lsetup_refused
        mov     %ebx, server_entry
        add     $3, %di
        shr     $2, %di
        mov     %di, %bp                // the first free entry
        mov     directory_segment, %cx
        add     $0x100, %cx
        call    physical_page
        jc      .Lsetup_refused
        or      $7, %edx
        mov     directory_segment, %ax
        mov     %ax, %es
        mov     %edx, %es:0
        mov     directory_segment, %cx
        call    physical_page
        jc      .Lsetup_refused
        mov     %edx, switch_cr3
        movzwl  %bp, %eax
        shl     $12, %eax
        mov     %eax, pool_linear
        mov     directory_segment, %ax
        add     $0x100, %ax
        mov     %ax, %es
1:      mov     pool_kib_most, %ax
        shr     $2, %ax
        cmp     %ax, %bp
        jae     2f
        mov     $0xDE04, %ax
        int     $0x67
        test    %ah, %ah
        jnz     2f
        and     $0xFFFFF000, %edx
        or      $7, %edx
        mov     %bp, %di
        shl     $2, %di
        mov     %edx, %es:(%di)
        addl    $0x1000, pool_bytes
        inc     %bp
        jmp     1b
2:      pop     %es
        clc
        ret
.Lsetup_refused:
        pop     %es
        stc
        ret

// In: CX = a paragraph on a page boundary. Out: EDX its page's physical
// address, CF set when the server does not say. Clobbers: AX, CX.
physical_page:
        shr     $8, %cx
        mov     $0xDE06, %ax
        int     $0x67
        and     $0xFFFFF000, %edx
        test    %ah, %ah
        jz      1f
        stc
1:      ret

// The GDT's bases, the IDT's gates (DPL 3 from 10h up, so that a
// client's INT 0-0Fh arrives as a GP fault the host tells from the CPU's
// and the PIC's), the TSS, the switch structure.
build_tables:
        mov     host_linear, %eax
        mov     $gdt + SEL_CODE32, %si
        call    set_base
        mov     $gdt + SEL_DATA32, %si
        call    set_base
        mov     $gdt + SEL_CODE16, %si
        call    set_base
        mov     $gdt + SEL_DATA16, %si
        call    set_base
        mov     $gdt + (SEL_CODE3 & ~3), %si
        call    set_base
        mov     $gdt + (SEL_DATA3 & ~3), %si
        call    set_base
        add     $tss, %eax
        mov     $gdt + SEL_TSS, %si
        call    set_base
        mov     host_linear, %eax
        add     $ldt, %eax
        mov     $gdt + SEL_LDT, %si
        call    set_base
        mov     host_linear, %eax
        add     $gdt, %eax
        mov     %eax, gdtr + 2
        mov     host_linear, %eax
        add     $idt, %eax
        mov     %eax, idtr + 2
        mov     host_linear, %eax
        add     $gdtr, %eax
        mov     %eax, switch_gdtr
        mov     host_linear, %eax
        add     $idtr, %eax
        mov     %eax, switch_idtr
        mov     host_linear, %eax
        add     $switch_cr3, %eax
        mov     %eax, switch_linear
        movl    $pm_arrive, switch_eip
        movl    $host_stack_top, tss + 4
        movl    $SEL_DATA32, tss + 8
        movw    $0x68, tss + 0x66
        mov     $idt, %di
        xor     %cx, %cx
1:      mov     %cx, %ax
        shl     $3, %ax
        add     $stubs, %ax
        mov     %ax, (%di)
        movw    $SEL_CODE32, 2(%di)
        movw    $0x8E00, 4(%di)
        cmp     $0x10, %cx
        jb      2f
        movw    $0xEE00, 4(%di)
2:      movw    $0, 6(%di)
        add     $8, %di
        inc     %cx
        cmp     $256, %cx
        jb      1b
        ret

// In: DS:SI a descriptor, EAX its base.
set_base:
        mov     %ax, 2(%si)
        ror     $16, %eax
        mov     %al, 4(%si)
        mov     %ah, 7(%si)
        ror     $16, %eax
        ret

// Appends the NUL-terminated text at DS:SI to ES:DI.
put_text:
        lodsb
        test    %al, %al
        jz      1f
        stosb
        jmp     put_text
1:      ret

// Appends EAX in decimal to ES:DI. Clobbers: EAX, EBX, ECX, EDX.
put_decimal:
        mov     $10, %ebx
        xor     %cx, %cx
1:      xor     %edx, %edx
        div     %ebx
        push    %dx
        inc     %cx
        test    %eax, %eax
        jnz     1b
2:      pop     %ax
        add     $'0', %al
        stosb
        loop    2b
        ret

// Appends AX in hexadecimal and "h" to ES:DI. Clobbers: AX, BX.
put_hex16:
        push    %cx
        mov     %ax, %bx
        mov     $4, %cx
1:      rol     $4, %bx
        mov     %bl, %al
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     2f
        add     $7, %al
2:      stosb
        loop    1b
        mov     $'h', %al
        stosb
        pop     %cx
        ret

// Writes line up to DI to standard output.
write_line:
        mov     $line, %dx
        mov     %di, %cx
        sub     %dx, %cx
        mov     $1, %bx
        mov     $0x40, %ah
        int     $0x21
        ret

// ------------------------------------------------------------------- data
        .data
name_text:              .asciz "DPMIHOST: "
resident_text:          .asciz "DPMIHOST: DPMI 0.9 host for 32-bit clients resident, "
raw_text:               .asciz "raw switch, "
vcpi_text:              .asciz "over VCPI, "
kib_text:               .asciz " KiB to give\r\n"
already_text:           .asciz "DPMIHOST: already resident\r\n"
not_resident_text:      .asciz "DPMIHOST: not resident\r\n"
other_host_text:        .asciz "DPMIHOST: another DPMI host answers; not installed\r\n"
no_vcpi_text:           .asciz "DPMIHOST: V86 mode without VCPI; not installed\r\n"
vcpi_refused_text:      .asciz "DPMIHOST: the VCPI server refused the host; not installed\r\n"
clients_text:           .asciz " clients, "
refused_text:           .asciz " refused"
crlf_text:              .asciz "\r\n"

        .balign 8
gdt:
        .quad   0
        .quad   0x00CF9A000000FFFF      // SEL_CODE32
        .quad   0x00CF92000000FFFF      // SEL_DATA32
        .quad   0x00009A000000FFFF      // SEL_CODE16
        .quad   0x000092000000FFFF      // SEL_DATA16
        .quad   0x00CF92000000FFFF      // SEL_FLAT
        .quad   0x0000890000000067      // SEL_TSS
        .quad   0x0000820000000000 + LDT_ENTRIES * 8 - 1  // SEL_LDT
        .quad   0, 0, 0                 // SEL_VCPI
        .quad   0x00CFFA000000FFFF      // SEL_CODE3
        .quad   0x00CFF2000000FFFF      // SEL_DATA3
gdt_end:
        .if     (gdt_end - gdt) != GDT_ENTRIES * 8
        .error  "the GDT must hold GDT_ENTRIES descriptors"
        .endif
        .balign 4
        .word   0
gdtr:   .word   GDT_ENTRIES * 8 - 1
        .long   0
        .word   0
idtr:   .word   256 * 8 - 1
        .long   0
        .word   0
real_idtr:
        .word   0x3FF
        .long   0
        .balign 4
switch_cr3:     .long 0                 // the VCPI switch structure
switch_gdtr:    .long 0
switch_idtr:    .long 0
                .word SEL_LDT, SEL_TSS
switch_eip:     .long 0
                .word SEL_CODE32
        .balign 4
switch_linear:  .long 0
server_entry:   .long 0
                .word SEL_VCPI
        .balign 2
raw_side_far:   .word raw_side, 0
old_int2f:      .long 0
xms_entry:      .long 0
xms_handle:     .word 0
directory_segment: .word 0
keep_paragraphs: .word 0
a20_done:       .byte 0
want_status:    .byte 0
        .balign 2
pool_kib_most:  .word 4096              // the pool's size at most

        .balign 4
        .globl host_linear, pool_linear, pool_bytes, host_segment, host_mode, verbose
        .globl client_active, client_ds, client_ss, client_sp, client_ip, client_cs
        .globl client_private, client_flags, client_psp, client_environment
        .globl client_ebx, client_ecx, client_edx, client_esi, client_edi, client_ebp
        .globl rm_regs, rm_kind, rm_vector, rm_ss, rm_sp, saved_vectors, saved_vector_count
        .globl refused_count, clients_run, refusals_kept, refused_list, locked_stack_top
        .globl saved_terminate, ldt
host_linear:    .long 0
pool_linear:    .long 0
pool_bytes:     .long 0
host_saved_esp: .long 0
pm_continue:    .long 0
rm_target:      .long 0
saved_terminate: .long 0
client_ebx:     .long 0
client_ecx:     .long 0
client_edx:     .long 0
client_esi:     .long 0
client_edi:     .long 0
client_ebp:     .long 0
host_segment:   .word 0
client_ds:      .word 0
client_ss:      .word 0
client_sp:      .word 0
client_ip:      .word 0
client_cs:      .word 0
client_private: .word 0
client_flags:   .word 0
client_psp:     .word 0
client_environment: .word 0
rm_ss:          .word 0
rm_sp:          .word 0
saved_vector_count: .word 0
refused_count:  .word 0
clients_run:    .word 0
refusals_kept:  .word 0
host_mode:      .byte 0
verbose:        .byte 0
client_active:  .byte 0
rm_kind:        .byte 0
rm_vector:      .byte 0
        .balign 4
rm_regs:        .fill RC_SIZE, 1, 0
        .balign 2
saved_vectors:  .fill SAVED_VECTORS * 6, 1, 0
refused_list:   .fill REFUSALS_KEPT * 4, 1, 0

        .bss
        .balign 8
idt:            .fill 256 * 8, 1, 0
ldt:            .fill LDT_ENTRIES * 8, 1, 0
        .balign 4
tss:            .fill 0x68, 1, 0
line:           .fill 160, 1, 0
        .balign 16
                .fill HOST_STACK_BYTES, 1, 0
host_stack_top:
        .globl install_stack_top
install_stack_top:                      // the installation's stack: the host's, unused then
                .fill LOCKED_STACK_BYTES, 1, 0
locked_stack_top:
