// The one place where host errors become DOS error codes and the words
// of a diagnostic.
#pragma once

#include <string>

#include "platform/dos_terms.h"

namespace fc {

// The kind of call that failed: a few errno values mean something else
// after one kind of call than after another.
enum class HostCall {
  kPath,          // a call on a name: stat, unlink, opendir, a following open
  kOpen,          // an open that follows a link at the end: EWOULDBLOCK is a lease
  kOpenNoFollow,  // an open that never follows the last component: ELOOP is a link there
  kLock,          // a lock of the sharing protocol: a refusal is another open's, 32
  kWrite,         // a write: anything but a refused or bad handle is a failed write, 101
  kFlush,         // fsync: a file that cannot be synced has nothing to make durable, 0
  kHandle,        // any other call on an open descriptor
};

// Maps an errno value after a call of kind `call` to the DOS code.
// `host_path` is the path the failed call worked on: a missing entry is
// "file not found" (2) when its directory exists and "path not found" (3)
// when it does not.
DosError DosErrorFromErrno(int err, HostCall call, const std::string& host_path = std::string());
inline DosError DosErrorFromErrno(int err, const std::string& host_path = std::string()) {
  return DosErrorFromErrno(err, HostCall::kPath, host_path);
}

// True when the errno after a look at a name (stat, opendir) says that
// the look itself failed (an I/O error, memory or open files run out)
// rather than anything about the name: a search then fails with the DOS
// code of it instead of finding nothing.
bool LookItselfFailed(int err);

// A short plain text of what an errno value after a call of kind `call`
// means for a file, for the diagnostics: "permission denied", "read-only
// file system", "a symbolic link".
std::string HostErrorText(int err, HostCall call = HostCall::kPath);

}  // namespace fc
