// Whether a host entry can be a DOS file. DOS knows plain files and
// directories only, and its files end below 4 GiB (the program addresses
// them with 32-bit positions): an entry that is a FIFO, a device, a socket
// or a symbolic link where a written file should be, a directory where a
// file is opened, a read-only file opened for writing or a file of 4 GiB
// or more is refused as access denied, and waiting would never cure it.
#pragma once

#include <sys/stat.h>

#include <string>

namespace fc {

// Why an entry of this type is no file ("a FIFO, not a regular file",
// "a symbolic link"), or empty for a regular file.
std::string EntryTypeProblem(const struct stat& st);

// Why the entry cannot be opened as a DOS file, for writing when `writes`:
// its type, read-only, 4 GiB or larger; empty when it can.
std::string DosFileProblem(const struct stat& st, bool writes);

}  // namespace fc
