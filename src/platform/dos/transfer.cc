#include "platform/dos/transfer.h"

extern "C" {
// The DOS area's linear address, set by the start-up code when the image
// went to extended memory; 0 while the image is in conventional memory.
extern uint32_t dos_area_linear;
}

namespace fc::dosx {
namespace {

// With the image in conventional memory, the disk transfer area and the
// handle table are the program's own bytes.
uint8_t g_own_area[DOS_AREA_FIXED_BYTES];

uint32_t AreaLinear() { return dos_area_linear ? dos_area_linear : LinearOf(g_own_area); }

Far FarOfLinear(uint32_t linear) { return Far{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)}; }

uint32_t BufferLinear(size_t at) { return dos_area_linear + DOS_AREA_FIXED_BYTES + static_cast<uint32_t>(at); }

}  // namespace

Far ForDosToRead(const void* data, size_t n, size_t at) {
  if (!dos_area_linear) return FarOf(data);
  CopyToLinear(BufferLinear(at), data, n);
  return FarOfLinear(BufferLinear(at));
}

Far ForDosToWrite(void* data, size_t, size_t at) {
  return dos_area_linear ? FarOfLinear(BufferLinear(at)) : FarOf(data);
}

void TakeFromDos(void* data, size_t n, size_t at) {
  if (dos_area_linear) CopyFromLinear(data, BufferLinear(at), n);
}

uint32_t DtaLinear() { return AreaLinear() + DOS_AREA_DTA; }

uint32_t HandleTableLinear() { return AreaLinear() + DOS_AREA_HANDLES; }

}  // namespace fc::dosx
