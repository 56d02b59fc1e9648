/* FAXCRIER.EXE: an MZ header, then the image, linked at offset 0 of the
   image. DOS loads the image at a paragraph P; the start-up code bases its
   descriptors at the image's start B, so every address of the program is
   its offset in the image, and linear address = B + address. B is P * 16
   where the image stays where DOS loaded it, else the image's place in
   extended memory, where the start-up reads it (start.S). The real-mode
   code (the start-up, the gate, the interrupt handlers) and the real-mode
   stack come first and stay inside the first 64 KiB, so one real-mode
   segment, P, reaches all of them, where DOS loaded them. Behind the
   image: the zeroed data, the heap and the 32-bit stack. The header names the real-mode part alone as the load
   image (a few KiB, so that DOS loads the start-up code and it can say
   what is missing even where little memory is free); the start-up code
   takes the rest of the memory itself by resizing the program's block,
   says so when DOS has too little, and reads the 32-bit part from the
   program's file, where it follows the real-mode part (start.S). */
/* Linked as an ELF (FAXCRIER.elf, kept for addr2line) and copied out
   byte for byte with objcopy -O binary. */
ENTRY(dos_start16)

/* A run uses at most 44 KiB of heap (33 KiB of it the netmail's work
   buffer) and 3.6 KiB of stack, measured over the DOS tests' scenes; the
   heap grows with memory from DOS beyond this, or in extended memory into
   the block's rest behind the stack (heap.cc). */
HEAP_BYTES = 46K;
STACK_BYTES = 6K;
/* In extended memory the heap has this much more behind the stack, as DOS
   gives no block there. */
EXTENDED_HEAP_BYTES = 256K;
/* The stack's lowest part is its reserve: the run never reaches it
   (stack_guard.h), only the end of a run whose stack ran out, and a CPU
   fault's handler when the stack pointer is wild. */
STACK_RESERVE = 1536;

SECTIONS
{
  /* The header lives nowhere in the image's address space. */
  .mz 0x7F000000 : AT(0) {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT((__low_end + 0x20) % 512)                 /* bytes in the last page */
    SHORT((__low_end + 0x20 + 511) / 512)           /* 512-byte pages */
    SHORT(0)                                        /* no relocations */
    SHORT(2)                                        /* header paragraphs */
    SHORT(0)                                        /* minimum extra paragraphs: none */
    SHORT(0xFFFF)                                   /* maximum: the start-up resizes */
    SHORT(0)                                        /* SS, relative to the image */
    SHORT(dos_real_stack_top)                       /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(dos_start16)                              /* IP */
    SHORT(0)                                        /* CS, relative to the image */
    SHORT(0x1C)                                     /* relocation table offset */
    SHORT(0)                                        /* overlay number */
    LONG(0)
  }

  .low 0 : AT(0x20) {
    KEEP(*(.low.trap))      /* first: a jump to address 0 meets it */
    *(.low.text)
    *(.low.data)
    . = ALIGN(16);
  }
  __low_end = .;
  __low_paragraphs = __low_end / 16;
  ASSERT(SIZEOF(.low) <= 0x10000, "the real-mode part must fit in 64 KiB")

  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) . = ALIGN(16); }
  __image_end = .;
  __high_bytes = __image_end - __low_end;   /* the 32-bit part, read by start.S */

  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_zero_end = .;   /* the heap and the stack need no zeroing */
    __heap_start = .;
    . += HEAP_BYTES;
    __heap_end = .;
    __stack_bottom = .;
    . += STACK_RESERVE;
    __stack_limit = .;
    . += STACK_BYTES - STACK_RESERVE;
    __stack_top = .;
    __bss_end = .;
  }
  __memory_end = .;
  __memory_paragraphs = (__memory_end + 15) / 16;
  __extended_end = __memory_end + EXTENDED_HEAP_BYTES;
  __extended_kib = (__extended_end + 1023) / 1024;
  /* VCPI: the server's pages for it, and one below it (vcpi.S). */
  __extended_pages = (__extended_end + 4095) / 4096 + 1;
  ASSERT(__extended_pages <= 128, "the VCPI way's page list holds 128 pages")

  /* The debug sections stay in FAXCRIER.elf (not loaded, so not in the
     EXE): addr2line -e FAXCRIER.elf finds a run-time error's offset. */
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
