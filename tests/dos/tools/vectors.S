// VECTORS.COM, for the DOS tests: writes the 256 interrupt vectors to
// standard output, one line each, "nn ssss:oooo" in hexadecimal, so a
// test compares the table before and after the runs of a session and
// names the vector a run left changed.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        xor     %si, %si                // the vector's number
1:      mov     $line, %di
        mov     %si, %ax
        call    put_hex8
        movb    $' ', (%di)
        inc     %di
        push    %ds
        xor     %bx, %bx
        mov     %bx, %ds
        mov     %si, %bx
        shl     $2, %bx
        mov     (%bx), %dx              // offset
        mov     2(%bx), %ax             // segment
        pop     %ds
        push    %dx
        call    put_hex16
        movb    $':', (%di)
        inc     %di
        pop     %ax
        call    put_hex16
        movw    $0x0A0D, (%di)
        mov     $line, %dx
        mov     $13, %cx
        mov     $1, %bx
        mov     $0x40, %ah
        int     $0x21
        inc     %si
        cmp     $256, %si
        jb      1b
        mov     $0x4C00, %ax
        int     $0x21

// Appends AX (put_hex16) or AL (put_hex8) in hexadecimal at DI.
put_hex16:
        push    %ax
        mov     %ah, %al
        call    put_hex8
        pop     %ax
put_hex8:
        push    %ax
        shr     $4, %al
        call    put_digit
        pop     %ax
put_digit:
        and     $0x0F, %al
        add     $'0', %al
        cmp     $'9', %al
        jbe     1f
        add     $7, %al
1:      mov     %al, (%di)
        inc     %di
        ret

line:   .fill 14, 1, 0
