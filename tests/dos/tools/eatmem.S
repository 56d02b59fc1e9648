// EATMEM.COM, for the DOS tests' memory cases where DOSBox's LOADFIX is
// not at hand (FreeDOS): stays resident holding conventional memory until
// the machine restarts.
//   EATMEM N      holds N KiB (itself included), as LOADFIX -N does, and
//                 its environment, a copy of the shell's
//   EATMEM /L N   holds all of its block but N KiB, so N KiB stay free
//                 for the next program
//   EATMEM /F     gives back what every EATMEM before it holds (the blocks
//                 whose owner's block bears the name EATMEM), as LOADFIX -F
//                 does, so that what runs after has room again
// N is decimal, 1 to 1023. It ends with errorlevel 1 and a line for a
// command line it cannot read or an N below its own size, 2 when its
// block is too small for what is asked; 0 when it stays resident.
//
// A .COM gets DOS's largest free block; what it keeps (INT 21h AH=31h)
// stays taken and the rest of the block is free again. Its environment
// stays allocated below it, so no hole opens beneath it.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $stack_top, %sp         // the stack within what it keeps
        mov     $0x81, %si
        xor     %bp, %bp                // 1: leave N KiB free
        call    skip_blanks
        cmpb    $'/', (%si)
        jne     1f
        inc     %si
        lodsb
        or      $0x20, %al
        cmp     $'f', %al
        je      free_all
        cmp     $'l', %al
        jne     bad_line
        mov     $1, %bp
        call    skip_blanks
1:      xor     %bx, %bx                // N
        xor     %cx, %cx                // its digits
2:      mov     (%si), %al
        sub     $'0', %al
        jb      3f
        cmp     $9, %al
        ja      3f
        inc     %si
        inc     %cx
        cbw
        xchg    %ax, %bx
        mov     $10, %dx
        mul     %dx
        add     %ax, %bx
        cmp     $1023, %bx
        ja      bad_line
        jmp     2b
3:      call    skip_blanks
        cmpb    $0x0D, (%si)
        jne     bad_line
        test    %cx, %cx
        jz      bad_line
        test    %bx, %bx
        jz      bad_line
        shl     $6, %bx                 // N KiB in paragraphs
        mov     %cs:2, %ax              // the block's end (PSP:2)
        mov     %cs, %dx
        sub     %dx, %ax                // the block's size
        mov     $(image_end - _start + 0x100 + 15) / 16, %dx
        test    %bp, %bp
        jnz     4f
        cmp     %dx, %bx                // hold N KiB
        jb      bad_line
        cmp     %ax, %bx
        ja      too_small
        mov     %bx, %dx
        jmp     stay
4:      sub     %bx, %ax                // leave N KiB
        jb      too_small
        cmp     %dx, %ax
        jb      too_small
        mov     %ax, %dx
stay:   mov     $0x3100, %ax
        int     $0x21

// Every block of DOS's chain whose owner is another EATMEM: its own and
// its environment. The next block's place is taken before the free.
free_all:
        call    skip_blanks
        cmpb    $0x0D, (%si)
        jne     bad_line
        mov     $0x52, %ah              // the list of lists: ES:BX
        int     $0x21
        mov     %es:-2(%bx), %ax        // the first block's header
5:      mov     %ax, %es
        mov     %es:3, %di              // its size in paragraphs
        mov     %es:1, %dx              // its owner's PSP
        test    %dx, %dx
        jz      7f
        mov     %cs, %cx
        cmp     %cx, %dx                // this EATMEM's own
        je      7f
        push    %es
        dec     %dx
        mov     %dx, %es                // the owner's block header
        cmpl    $0x4D544145, %es:8      // "EATM"
        jne     6f
        cmpw    $0x4D45, %es:12         // "EM"
        jne     6f
        pop     %es
        push    %es
        mov     %es, %ax
        inc     %ax
        mov     %ax, %es
        push    %di
        mov     $0x49, %ah
        int     $0x21
        pop     %di
6:      pop     %es
7:      cmpb    $'Z', %es:0             // the chain's last block
        je      8f
        mov     %es, %ax
        add     %di, %ax
        inc     %ax
        jmp     5b
8:      mov     $0x4C00, %ax
        int     $0x21

bad_line:
        mov     $usage_text, %dx
        mov     $0x4C01, %bx
        jmp     say
too_small:
        mov     $small_text, %dx
        mov     $0x4C02, %bx
say:    push    %bx
        mov     $0x09, %ah
        int     $0x21
        pop     %ax
        int     $0x21

skip_blanks:
        cmpb    $' ', (%si)
        je      1f
        cmpb    $9, (%si)
        jne     2f
1:      inc     %si
        jmp     skip_blanks
2:      ret

usage_text:     .ascii "EATMEM N holds N KiB; EATMEM /L N leaves N KiB free\r\n$"
small_text:     .ascii "EATMEM: not that much memory\r\n$"
        .balign 16
                .fill 256, 1, 0
stack_top:
image_end:
