// MEMPROBE.COM, for the DOS tests: writes one line to standard output
// with the free memory of DOS, of the XMS host, of the VCPI server and of
// the DPMI host, so a test compares the line before and after the runs of
// a session:
//   DOS pppp XMS xxxx tttt VCPI vvvvvvvv DPMI llllllll ffffffff
// pppp the paragraphs of every free block in DOS's chain; xxxx and tttt
// the XMS host's largest free block and all its free memory in KiB
// (function 08h), 0 without a host; vvvvvvvv the
// VCPI server's free 4 KiB pages (DE03h), 0 without one; llllllll and
// ffffffff the DPMI host's largest free block in bytes and its free pages
// (INT 31h AX=0500h), 0 without a host. All in hexadecimal.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $stack_top, %sp
        mov     $(image_end - _start + 0x100 + 15) / 16, %bx
        mov     $0x4A, %ah              // the probe's own block only
        int     $0x21
        mov     $line, %di
        mov     $dos_text, %si
        call    put_text
        call    dos_free
        call    put_hex16
        mov     $xms_text, %si
        call    put_text
        call    xms_free
        push    %dx
        call    put_hex16
        mov     $blank_text, %si
        call    put_text
        pop     %ax
        call    put_hex16
        mov     $vcpi_text, %si
        call    put_text
        call    vcpi_free
        call    put_hex32
        mov     $dpmi_text, %si
        call    put_text
        mov     %di, line_pointer_save
        mov     $0x1687, %ax
        int     $0x2F
        test    %ax, %ax
        jnz     no_dpmi_restore
        mov     %di, dpmi_entry
        mov     %es, dpmi_entry + 2
        push    %cs
        pop     %es
        mov     %cs, real_segment
        // The host's private data, then the probe as a 32-bit client (a
        // 32-bit host takes no other), its code staying 16-bit.
        test    %si, %si
        jz      1f
        mov     %si, %bx
        mov     $0x48, %ah
        int     $0x21
        jc      no_dpmi_restore
        mov     %ax, %es
1:      mov     $1, %ax
        lcallw  *dpmi_entry
        jc      no_dpmi_restore
        push    %ds
        pop     %es
        mov     $info, %edi
        mov     $0x0500, %ax
        int     $0x31
        mov     line_pointer_save, %di
        mov     info, %eax
        call    put_hex32
        mov     $blank_text, %si
        call    put_text
        mov     info + 0x14, %eax
        call    put_hex32
        mov     $crlf_text, %si
        call    put_text
        // Written through the host's real-mode INT 21h, then the end
        // through INT 21h AH=4Ch in protected mode.
        mov     %di, %cx
        sub     $line, %cx
        mov     %cx, call_ecx
        movw    $0x4000, call_eax
        movw    $1, call_ebx
        movw    $line, call_edx
        mov     real_segment, %ax
        mov     %ax, call_ds
        movw    $0x0202, call_flags
        mov     $0x0300, %ax
        mov     $0x21, %bx
        xor     %cx, %cx
        mov     $call_block, %edi
        int     $0x31
        mov     $0x4C00, %ax
        int     $0x21

no_dpmi_restore:
        mov     line_pointer_save, %di
no_dpmi:
        push    %cs
        pop     %es
        xor     %eax, %eax
        call    put_hex32
        mov     $blank_text, %si
        call    put_text
        xor     %eax, %eax
        call    put_hex32
        mov     $crlf_text, %si
        call    put_text
        mov     $line, %dx
        mov     %di, %cx
        sub     %dx, %cx
        mov     $1, %bx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21

// AX = the paragraphs of the free blocks (owner 0) in DOS's chain.
dos_free:
        push    %es
        mov     $0x52, %ah
        int     $0x21
        mov     %es:-2(%bx), %ax
        xor     %dx, %dx
        mov     $1024, %cx
1:      mov     %ax, %es
        cmpw    $0, %es:1
        jne     2f
        add     %es:3, %dx
2:      cmpb    $0x5A, %es:0
        je      3f
        add     %es:3, %ax
        inc     %ax
        loop    1b
3:      mov     %dx, %ax
        pop     %es
        ret

// AX = the XMS host's largest free block, DX = all it has free, in KiB;
// both 0 without a host.
xms_free:
        xor     %dx, %dx
        mov     $0x4300, %ax
        int     $0x2F
        cmp     $0x80, %al
        jne     1f
        push    %es
        mov     $0x4310, %ax
        int     $0x2F
        mov     %bx, xms_entry
        mov     %es, xms_entry + 2
        pop     %es
        mov     $0x0800, %ax
        xor     %bl, %bl
        lcallw  *xms_entry
        ret
1:      xor     %ax, %ax
        ret

// EAX = the VCPI server's free pages, 0 without a server (asked only in
// V86 mode with INT 67h's vector set).
vcpi_free:
        xor     %eax, %eax
        smsw    %dx
        test    $1, %dl
        jz      1f
        push    %es
        mov     %ax, %es
        mov     %es:0x67 * 4 + 2, %dx
        pop     %es
        test    %dx, %dx
        jz      1f
        mov     $0xDE00, %ax
        int     $0x67
        test    %ah, %ah
        mov     $0, %eax
        jnz     1f
        mov     $0xDE03, %ax
        int     $0x67
        mov     %edx, %eax
1:      ret

put_text:
        lodsb
        test    %al, %al
        jz      1f
        stosb
        jmp     put_text
1:      ret

// Appends EAX (or AX) in hexadecimal to ES:DI.
put_hex32:
        push    %eax
        shr     $16, %eax
        call    put_hex16
        pop     %eax
put_hex16:
        mov     $4, %cx
1:      rol     $4, %ax
        push    %ax
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     2f
        add     $7, %al
2:      stosb
        pop     %ax
        loop    1b
        ret

        // The data, in the same section: a .COM is one segment.
dos_text:       .asciz "DOS "
xms_text:       .asciz " XMS "
vcpi_text:      .asciz " VCPI "
dpmi_text:      .asciz " DPMI "
blank_text:     .asciz " "
crlf_text:      .asciz "\r\n"
        .balign 4
dpmi_entry:     .word 0, 0
xms_entry:      .word 0, 0
real_segment:   .word 0
line_pointer_save: .word 0
        .balign 4
call_block:                             // INT 31h AX=0300h's call structure
call_edi:       .long 0
call_esi:       .long 0
call_ebp:       .long 0
                .long 0
call_ebx:       .long 0
call_edx:       .long 0
call_ecx:       .long 0
call_eax:       .long 0
call_flags:     .word 0
call_es:        .word 0
call_ds:        .word 0
                .word 0, 0, 0, 0, 0, 0
info:           .fill 48, 1, 0
line:           .fill 80, 1, 0
        .balign 16
                .fill 512, 1, 0
stack_top:
image_end:
