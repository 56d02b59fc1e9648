// How DOS reads one name of a path, a directory's or a file's.
//
// DOS parses each name into its eight-and-three form: the name part ends
// at the first dot and the extension follows it; blanks at the end of
// either part are the form's padding, and a dot with no extension behind
// it adds nothing. So "FAX00012 .FAX" is FAX00012.FAX, "ZFAX." and "ZFAX "
// are ZFAX. A second dot has no place in the form: "ZFAX..",
// "FAX00012.FAX." and "FAX00012.FAX  ." name nothing that DOS finds (its
// kernels and the emulators agree). The "." and ".." of a path are no
// names; they are walked before a name is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_path.h"

namespace fc {

// DOS's limits of a full path ("D:\ZFAX\INFAX\FAX00012.FAX"): its
// directory (drive, colon, backslash and directories, as the current
// directory's 67-byte field holds it with its NUL) has at most 66
// characters, and the whole path at most 79 (80 bytes with its NUL).
inline constexpr size_t kDosDirectoryPathMax = 66;
inline constexpr size_t kDosPathMax = 79;

// Whether DOS takes the full path `full` (upper case, as DosFullPathText
// spells it): within both limits.
bool WithinDosPathLimits(std::string_view full);

// Whether DOS takes the path `where` leads to: its names read as DOS reads
// them (one that names nothing stays as spelled: DOS refuses it itself),
// the full path within both limits.
bool DosTakesPath(DosPath where);

// The name DOS looks for when a path holds `name`, or nullopt for a name
// DOS finds nothing by (a second dot; no name part at all). Wildcards are
// kept as they are.
std::optional<std::string> DosReadName(std::string_view name);

}  // namespace fc
