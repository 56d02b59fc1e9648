// HOSTCHK.COM, for the tests of DPMIHOST.EXE: a 32-bit DPMI client
// (its code 16-bit) that tries one thing of the host, named by the first
// letter of its command tail, and ends with an errorlevel that says what
// it saw:
//   E  a GP fault goes to the handler set with 0203h, which moves the
//      frame's EIP on: 85 when the program resumes there
//   U  a GP fault with no handler of its own: the host ends the client
//      (the host's errorlevel, 240)
//   R  five calls the host must refuse, each with its error code: 0 when
//      each was refused as DPMI says, else 10 + the case
//   M  linear memory: 0501h, a write through a descriptor of its own,
//      0503h to 1 MiB keeping the bytes, 0502h; DOS memory through 0100h
//      and 0101h; 0500h's free memory the same after as before: 0, else
//      20 + the step
//   X  the end through 0300h's INT 21h AH=4Ch with 42
// Without a host it ends with 9.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        // The errorlevel `step` when CF is set; AX and the rest untouched.
        .macro  failed step
        jnc     1f
        mov     $\step, %al
        jmp     .Lexit
1:
        .endm

        .globl _start
_start:
        mov     $stack_top, %sp
        mov     $(image_end - _start + 0x100 + 15) / 16, %bx
        mov     $0x4A, %ah
        int     $0x21
        mov     0x82, %al               // the tail's first letter after its blank
        and     $0xDF, %al
        mov     %al, case_letter
        mov     %cs, real_segment
        mov     $0x1687, %ax
        int     $0x2F
        test    %ax, %ax
        jnz     .Lno_host
        mov     %di, entry
        mov     %es, entry + 2
        mov     %si, %bx
        mov     $0x48, %ah
        int     $0x21
        jc      .Lno_host
        mov     %ax, %es
        mov     $1, %ax
        lcallw  *entry
        jnc     .Lin_protected_mode
.Lno_host:
        mov     $0x4C09, %ax
        int     $0x21

.Lin_protected_mode:
        mov     case_letter, %al
        cmp     $'E', %al
        je      .Lhandled
        cmp     $'U', %al
        je      .Lunhandled
        cmp     $'R', %al
        je      .Lrefusals
        cmp     $'M', %al
        je      .Lmemory
        cmp     $'X', %al
        je      .Lend_through_0300
        mov     $1, %al
        jmp     .Lexit

.Lhandled:
        mov     $0x0203, %ax
        mov     $0x0D, %bl
        mov     %cs, %cx
        mov     $gp_handler, %edx
        int     $0x31
        failed  2
.Lunhandled:
        mov     $0x1234, %ax            // beyond the LDT: a GP fault
        mov     %ax, %es
        mov     $3, %al
        jmp     .Lexit
.Lresumed:
        mov     $85, %al
        jmp     .Lexit

// The 32-bit exception frame on the host's locked stack: the return
// address (8 bytes), the error code, then EIP.
gp_handler:
        movl    $.Lresumed, %ss:12(%esp)
        lretl

        .macro  refused function, error, step
        jnc     1f
        cmp     $\error, %ax
        je      2f
1:      mov     $(10 + \step), %al
        jmp     .Lexit
2:
        .endm
.Lrefusals:
        mov     $0x0306, %ax            // the raw mode switch: not served
        int     $0x31
        refused 0x0306, 0x8001, 1
        mov     $0x0001, %ax            // a selector never given
        mov     $0x1237, %bx
        int     $0x31
        refused 0x0001, 0x8022, 2
        mov     $0x0009, %ax            // DPL 0 for the client's own data
        mov     %ds, %bx
        mov     $0x0092, %cx
        int     $0x31
        refused 0x0009, 0x8021, 3
        mov     $0x0008, %ax            // above 1 MiB without the low 12 bits
        mov     %ds, %bx
        mov     $0x0010, %cx
        xor     %dx, %dx
        int     $0x31
        refused 0x0008, 0x8021, 4
        mov     $0x0502, %ax            // a handle never given
        mov     $0x1234, %si
        mov     $0x5678, %di
        int     $0x31
        refused 0x0502, 0x8023, 5
        xor     %al, %al
        jmp     .Lexit

.Lmemory:
        push    %ds
        pop     %es
        mov     $info_before, %edi
        mov     $0x0500, %ax
        int     $0x31
        failed  21
        mov     $0x0501, %ax            // 64 KiB
        mov     $1, %bx
        xor     %cx, %cx
        int     $0x31
        failed  22
        mov     %si, handle + 2
        mov     %di, handle
        mov     %bx, linear + 2
        mov     %cx, linear
        xor     %ax, %ax                // one descriptor
        mov     $1, %cx
        int     $0x31
        failed  23
        mov     %ax, selector
        mov     %ax, %bx
        mov     linear, %dx
        mov     linear + 2, %cx
        mov     $0x0007, %ax
        int     $0x31
        failed  24
        mov     selector, %bx
        mov     $0x000F, %cx            // 1 MiB - 1
        mov     $0xFFFF, %dx
        mov     $0x0008, %ax
        int     $0x31
        failed  25
        mov     selector, %es
        movl    $0x12345678, %es:0xFFFC
        mov     $0x0503, %ax            // to 1 MiB
        mov     $0x10, %bx
        xor     %cx, %cx
        mov     handle + 2, %si
        mov     handle, %di
        int     $0x31
        failed  26
        mov     %cx, %dx                // the descriptor follows the block
        mov     %bx, %cx
        mov     selector, %bx
        mov     $0x0007, %ax
        int     $0x31
        failed  27
        mov     selector, %es
        cmpl    $0x12345678, %es:0xFFFC
        mov     $28, %al
        jne     .Lexit
        movl    $0x9ABCDEF0, %es:0xFFFFC  // the block's last bytes
        push    %ds
        pop     %es
        mov     selector, %bx
        mov     $0x0001, %ax
        int     $0x31
        failed  29
        mov     $0x0502, %ax
        mov     handle + 2, %si
        mov     handle, %di
        int     $0x31
        failed  30
        mov     $0x0100, %ax            // 64 KiB + 16 bytes of DOS memory: two descriptors
        mov     $0x1001, %bx
        int     $0x31
        failed  31
        mov     %dx, selector
        mov     %dx, %es
        movb    $0x5A, %es:0
        push    %ds
        pop     %es
        mov     $0x0101, %ax
        mov     selector, %dx
        int     $0x31
        failed  32
        mov     $info_after, %edi
        mov     $0x0500, %ax
        int     $0x31
        failed  33
        mov     $info_before, %si
        mov     $info_after, %di
        mov     $12, %cx
        repe cmpsl
        mov     $34, %al
        jne     .Lexit
        xor     %al, %al
        jmp     .Lexit

.Lend_through_0300:
        push    %ds
        pop     %es
        movw    $0x4C2A, call_eax
        mov     $0x0300, %ax
        mov     $0x21, %bx
        xor     %cx, %cx
        mov     $call_block, %edi
        int     $0x31
        mov     $4, %al
        jmp     .Lexit

// In: AL the errorlevel. The end as a DPMI client ends.
.Lexit:
        mov     $0x4C, %ah
        int     $0x21

        .balign 4
entry:          .word 0, 0
real_segment:   .word 0
selector:       .word 0
handle:         .long 0
linear:         .long 0
case_letter:    .byte 0
        .balign 4
call_block:                             // INT 31h AX=0300h's call structure
                .long 0, 0, 0, 0, 0, 0, 0
call_eax:       .long 0
                .word 0x0202, 0, 0, 0, 0, 0, 0, 0, 0
info_before:    .fill 48, 1, 0
info_after:     .fill 48, 1, 0
        .balign 16
                .fill 512, 1, 0
stack_top:
image_end:
