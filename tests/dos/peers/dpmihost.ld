/* DPMIHOST.EXE: an MZ header, then one segment from offset 100h with the
   PSP before it (CS = SS = the PSP, as a .COM has them), the
   installation's entry first; the zeroed data behind the file's bytes.
   The header asks DOS for exactly what the host keeps (and the VCPI
   tables), so that LOADHIGH can place it in an upper memory block. */
SECTIONS
{
  . = 0xE0;
  .header : {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT((__file_end - 0xE0) % 512)                /* bytes in the last page */
    SHORT((__file_end - 0xE0 + 511) / 512)          /* pages */
    SHORT(0)                                        /* relocations */
    SHORT(2)                                        /* header paragraphs */
    SHORT(__extra_paragraphs)                       /* minimum beyond the image */
    SHORT(__extra_paragraphs)                       /* maximum beyond the image */
    SHORT(0xFFF0)                                   /* SS: the PSP */
    SHORT(install_stack_top)                        /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(0x100)                                    /* IP */
    SHORT(0xFFF0)                                   /* CS: the PSP */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    LONG(0)                                         /* to 32 bytes */
  }
  . = 0x100;
  .text : {
    *(.text.start)
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    . = ALIGN(16);
    __file_end = .;
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __image_paragraphs = (__bss_end + 15) / 16;
  /* The VCPI tables' two pages on a page boundary: up to 3 pages more. */
  __extra_paragraphs = (__bss_end - __file_end) / 16 + 0x300;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
