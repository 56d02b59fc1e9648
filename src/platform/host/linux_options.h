// The Linux program's own options, matched as users type them. A word
// that begins with "--", or with a character that looks like a dash (an en
// or em dash and their kin in UTF-8, the box line of code page 437, the
// dashes of Windows code page 1252), is an option: one of ours in any case
// (--DRY-RUN), or a mistake that must not become a real run. A single dash
// is the DOS program's switch prefix and stays its own, except for the
// names of our options that no DOS switch takes: -dry-run, -dryrun,
// -version and -check can only be a missing dash (-help is the DOS
// program's -H, whatever follows the H).
#pragma once

#include <string>
#include <string_view>

namespace fc {

enum class LinuxOption {
  kNone,     // a parameter of the DOS program
  kHelp,     // --help
  kVersion,  // --version
  kDryRun,   // --dry-run
  kCheck,    // --check
  kUnknown,  // looks like an option and is none of ours
};

LinuxOption LinuxOptionOf(std::string_view parameter);

// The line for a kUnknown parameter: what was typed, which option it
// likely meant, and what the options are.
std::string UnknownOptionLine(std::string_view parameter);

}  // namespace fc
