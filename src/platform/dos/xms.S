// The raw way's extended memory: an XMS host (HIMEM) gives the block
// that the image, its zeroed data, heap and stack live in, locked so that
// its address stays, with the A20 line on while the program runs. The
// start-up reads the image into the transfer buffer a piece at a time and
// has the host move each piece into the block; every end of the process
// gives the block back and the A20 line its state first
// (dos_release_and_exit), an end in the start-up too (dos_give_back).

#include "platform/dos/layout.h"

// XMS functions (AH), called far at the host's entry.
#define XMS_LOCAL_ENABLE_A20 0x05
#define XMS_LOCAL_DISABLE_A20 0x06
#define XMS_ALLOCATE 0x09
#define XMS_FREE 0x0A
#define XMS_MOVE 0x0B
#define XMS_LOCK 0x0C
#define XMS_UNLOCK 0x0D

// The move structure's fields.
#define MOVE_LENGTH 0
#define MOVE_SOURCE_HANDLE 4
#define MOVE_SOURCE_OFFSET 6
#define MOVE_TARGET_HANDLE 10
#define MOVE_TARGET_OFFSET 12
#define MOVE_SIZE 16

        .section .low.text, "ax"
        .code16
// CF clear when an XMS host gave the block (__extended_kib KiB), locked
// it and turned the A20 line on: dos_image_base is then the block's
// linear address. Nothing is held when CF is set.
// In: real mode; DS = ES = CS. Out: CF. Clobbers: AX, BX, DX.
        .globl dos_xms_place
dos_xms_place:
        call    find_host
        jc      .Lnone
        mov     $XMS_ALLOCATE << 8, %ax
        mov     $__extended_kib, %dx
        lcallw  *xms_entry
        test    %ax, %ax
        jz      .Lnone
        mov     %dx, xms_handle
        mov     $XMS_LOCK << 8, %ax
        lcallw  *xms_entry
        test    %ax, %ax
        jz      .Lfree
        mov     %bx, dos_image_base
        mov     %dx, dos_image_base + 2
        movb    $1, dos_xms_held
        call    a20_on
        jnc     1f
        call    dos_give_back
        movl    $0, dos_image_base
        stc
1:      ret
.Lfree:
        mov     $XMS_FREE << 8, %ax
        mov     xms_handle, %dx
        lcallw  *xms_entry
.Lnone:
        stc
        ret

// The A20 line on while the program runs in the VCPI server's pages,
// which may lie anywhere above the first megabyte: a server that leaves
// the line as DOS had it (DOSBox's) would let every odd megabyte fall on
// the even one below. Turned on through the XMS host where there is one
// (dos_give_back turns it back off); a server without one has it on.
// In: V86 mode; DS = ES = CS. Clobbers: AX, BX, DX.
        .globl dos_xms_a20_on
dos_xms_a20_on:
        call    find_host
        jc      1f
        call    a20_on
1:      ret

// CF clear when an XMS host answers; xms_entry its entry then.
// In: DS = CS. Clobbers: AX, BX.
find_host:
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
        clc
        ret
1:      stc
        ret

// CF clear when the host turned the A20 line on; dos_give_back turns it
// off again. Clobbers: AX, BX.
a20_on:
        mov     $XMS_LOCAL_ENABLE_A20 << 8, %ax
        lcallw  *xms_entry
        test    %ax, %ax
        jz      1f
        movb    $1, a20_held
        clc
        ret
1:      stc
        ret

// Moves ECX bytes (an even count) from the transfer buffer to offset
// EBP of the block; CF set when the host refuses (AX then 8, DOS's
// "insufficient memory", for the start-up's run-time error).
// In: real mode; DS = CS. Clobbers: AX, BX, DX, SI.
        .globl dos_xms_store
dos_xms_store:
        mov     dos_transfer_segment, %ax
        shl     $16, %eax
        mov     %eax, xms_move + MOVE_SOURCE_OFFSET
        mov     %ebp, xms_move + MOVE_TARGET_OFFSET
        jmp     move

// Moves the real-mode part, as the start-up left it, to the start of the
// block, where the 32-bit code finds its copy. CF as dos_xms_store.
// In: real mode; DS = CS. Clobbers: AX, BX, DX, SI, ECX.
        .globl dos_xms_store_low
dos_xms_store_low:
        xor     %eax, %eax
        mov     %cs, %ax
        shl     $16, %eax
        mov     %eax, xms_move + MOVE_SOURCE_OFFSET
        movl    $0, xms_move + MOVE_TARGET_OFFSET
        mov     $__low_end, %ecx
move:
        mov     %ecx, xms_move + MOVE_LENGTH
        movw    $0, xms_move + MOVE_SOURCE_HANDLE
        mov     xms_handle, %ax
        mov     %ax, xms_move + MOVE_TARGET_HANDLE
        mov     $xms_move, %si
        mov     $XMS_MOVE << 8, %ax
        lcallw  *xms_entry
        test    %ax, %ax
        jz      1f
        clc
        ret
1:      mov     $8, %ax
        stc
        ret

// Gives back what the program holds outside DOS's memory: the XMS block
// and the A20 line's state before the program, the VCPI server's pages.
// In: real or V86 mode; any DS. Clobbers: AX, BX, EDX.
        .globl dos_give_back
dos_give_back:
        call    dos_vcpi_give_back
        cmpb    $0, %cs:a20_held
        je      2f
        movb    $0, %cs:a20_held
        mov     $XMS_LOCAL_DISABLE_A20 << 8, %ax
        lcallw  *%cs:xms_entry
2:      cmpb    $0, %cs:dos_xms_held
        je      1f
        movb    $0, %cs:dos_xms_held
        mov     $XMS_UNLOCK << 8, %ax
        mov     %cs:xms_handle, %dx
        lcallw  *%cs:xms_entry
        mov     $XMS_FREE << 8, %ax
        mov     %cs:xms_handle, %dx
        lcallw  *%cs:xms_entry
1:      ret

// The process's end on the raw and VCPI ways, called through the gate as
// an interrupt handler: what the program holds outside DOS's own memory
// given back, then INT 21h AH=4Ch in real or V86 mode.
// In: AL = the exit code. Out: never returns.
        .globl dos_release_and_exit
dos_release_and_exit:
        push    %ax
        call    dos_give_back
        pop     %ax
        mov     $0x4C, %ah
        int     $0x21

        .section .low.data, "aw"
        .balign 4
xms_entry:                              // the host's entry: offset, segment
        .long   0
xms_move:
        .fill   MOVE_SIZE, 1, 0
xms_handle:
        .word   0
a20_held:                               // 1 while the program has the line on
        .byte   0
        .globl dos_xms_held
dos_xms_held:                           // 1 while the block is the program's
        .byte   0
