// LEVEL254.COM: ends with errorlevel 254 and does nothing else. The fax
// batch files run it just before FAXCRIER.EXE: FAXCRIER.EXE never ends
// with 254, so a 254 after its line says that DOS could not load it at
// all (too little memory), where DOS would otherwise leave the errorlevel
// of the program before it (ZFAX's) in place.
//
// Assembled with clang as 16-bit code and cut to a .COM (origin 100h).

        .code16
        .text
        .globl _start
_start:
        mov     $0x4CFE, %ax            // end the program, errorlevel 254
        int     $0x21
