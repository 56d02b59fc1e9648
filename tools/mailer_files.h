// Builders and readers of the mailer's files, for the sample system and
// the tests: SETUP.FD / FD.SYS, the inbound history, the last caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mailer/read_mailer_setup.h"
#include "netmail/fido_address.h"

namespace fc::samples {

inline constexpr size_t kSetupFileSize = kSetupRecordSize;

struct SetupFields {
  std::string history_path;  // up to 71 bytes, NUL-padded in the file
  std::string netmail_path;  // up to 71 bytes
  FidoAddress main_address;
  std::string sysop_name;    // up to 37 bytes
};

// A setup file of kSetupFileSize bytes (or `size` bytes, cut or padded)
// with the four fields set and every other byte a fixed non-zero filler.
std::string BuildSetupFile(const SetupFields& fields, size_t size = kSetupFileSize);

// A last-caller file of `records` 224-byte records of recognisable filler
// (so a test sees which bytes changed).
std::string BuildLastCallerFile(int records = 1);

// The fields of a 102-byte inbound-history entry.
struct HistoryEntryView {
  uint16_t year, month, day, hour, minute;
  std::string name;  // the PString at offset 20
  std::string cid;   // the PString at offset 51
  uint8_t task;
  uint16_t seconds;
  int32_t size;
  uint16_t pages;
};
HistoryEntryView ParseHistoryEntry(std::string_view bytes102);

}  // namespace fc::samples
