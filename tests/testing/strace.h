// The tests that run the program under strace, to fail or delay one
// system call of it: where strace is and whether it can trace here.
#pragma once

#include <string>

namespace fc::testing {

inline constexpr const char* kStrace = "/usr/bin/strace";

// Empty when strace can trace a child here, else why not (for the skip).
std::string StraceUnusable();

}  // namespace fc::testing
