// DOS attributes of host entries.
//
// Directory from the entry's type, read-only when the owner lacks write
// permission. Hidden and system come from the FAT attributes on a vfat
// file system, elsewhere from the extended attribute user.DOSATTRIB, whose
// value starts with the attribute byte as hex text ("0x22", with or
// without a NUL), as DOS emulators and file servers keep it. Every file
// that is not a directory is archive unless those attributes say otherwise.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fc {

// The attribute byte written in a user.DOSATTRIB value, if it holds one.
std::optional<uint8_t> ParseDosAttribText(std::string_view value);

// True when the path lies on a vfat file system.
bool IsOnFatFileSystem(const std::string& host_path);

// The attribute byte stored for the entry at `host_path`: from the FAT on
// vfat (`on_fat`), else from its extended attribute; nullopt when none is
// stored.
std::optional<uint8_t> StoredAttributes(const std::string& host_path, bool on_fat);

// The DOS attributes of a host entry whose stat() is `st` and whose
// stored attribute byte is `stored`.
uint8_t AttributesOf(const struct stat& st, std::optional<uint8_t> stored);

// The DOS attributes of the host entry at `host_path`, whose stat() is `st`
// and whose file system IsOnFatFileSystem has told (the drives ask once per
// device for the run, not once per entry).
uint8_t HostAttributes(const std::string& host_path, const struct stat& st, bool on_fat);

}  // namespace fc
