// The descriptors of the DOS program's GDT (start.S), for the assembly
// files and for C++ alike.
#pragma once

#define SEL_CODE32 0x08
#define SEL_DATA32 0x10
#define SEL_CODE16 0x18
#define SEL_DATA16 0x20
#define SEL_FLAT 0x28
