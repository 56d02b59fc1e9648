// The usage text: shown, after the banner, for no parameter, -? or /?
// (exit code 1), and by the Linux program for --help.
#pragma once

namespace fc {

class Console;

// The usage text's lines, in white, as the DOS program shows them.
void WriteUsageText(Console& console);

}  // namespace fc
