// The German texts of DOS error codes and run-time error numbers.
#pragma once

#include <cstdint>

#include "platform/dos_terms.h"

namespace fc {

// The text of a code, in code page 437; a code without a text of its own
// gives "Undefinierter Laufzeit-Fehler " and the code in signed decimal.
// Never fails.
Text ErrorText(int16_t code);

}  // namespace fc
