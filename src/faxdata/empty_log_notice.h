// What the console shows when the receive log holds no fax yet: the notice
// and an example batch file that runs ZFAX before FaxCrier.
#pragma once

namespace fc {

class Console;

// Writes the notice in its colours and ends the run with exit code 5.
[[noreturn]] void ShowEmptyLogNotice(Console& con);

}  // namespace fc
