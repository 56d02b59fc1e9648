// Which words are the Linux program's options, which look like one and
// are none, and which are the DOS program's parameters and switches.
#include "platform/host/linux_options.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

TEST(LinuxOptionWords, AreMatchedAsUsersTypeThem) {
  struct Case {
    const char* word;
    LinuxOption option;
  };
  const Case cases[] = {
      {"--help", LinuxOption::kHelp},
      {"--HELP", LinuxOption::kHelp},
      {"--version", LinuxOption::kVersion},
      {"--dry-run", LinuxOption::kDryRun},
      {"--DRY-RUN", LinuxOption::kDryRun},
      {"--Dry-Run", LinuxOption::kDryRun},
      {"--check", LinuxOption::kCheck},
      // Near misses: never a real run.
      {"--dryrun", LinuxOption::kUnknown},
      {"--dry-run=yes", LinuxOption::kUnknown},
      {"--dry_run", LinuxOption::kUnknown},
      {"--", LinuxOption::kUnknown},
      {"---dry-run", LinuxOption::kUnknown},
      {"--H", LinuxOption::kUnknown},
      {"-dry-run", LinuxOption::kUnknown},
      {"-DRYRUN", LinuxOption::kUnknown},
      {"-version", LinuxOption::kUnknown},
      {"-check", LinuxOption::kUnknown},
      {"\xE2\x80\x94" "dry-run", LinuxOption::kUnknown},  // em dash, UTF-8
      {"\xE2\x80\x93" "dry-run", LinuxOption::kUnknown},  // en dash
      {"\xE2\x80\x94", LinuxOption::kUnknown},            // a lone em dash
      {"\xE2\x88\x92" "help", LinuxOption::kUnknown},     // minus sign
      {"\xC4" "dry-run", LinuxOption::kUnknown},          // code page 437's line
      {"\x97" "dry-run", LinuxOption::kUnknown},          // code page 1252's em dash
      {"-\xE2\x80\x93" "dry-run", LinuxOption::kUnknown},   // a hyphen and an en dash
      {"-\xE2\x80\x94" "check", LinuxOption::kUnknown},     // a hyphen and an em dash
      {"-\x96" "version", LinuxOption::kUnknown},           // a hyphen and code page 1252's en dash
      // The DOS program's own: parameters and one-dash switches by its
      // prefix rule (-help is -H), and a UTF-8 letter that begins with 0xC4.
      {"D:\\ZFAX", LinuxOption::kNone},
      {"-H", LinuxOption::kNone},
      {"-help", LinuxOption::kNone},
      {"-debugging", LinuxOption::kNone},
      {"-NC:\\NET", LinuxOption::kNone},
      {"-A2:2448/100.1", LinuxOption::kNone},
      {"-?", LinuxOption::kNone},
      {"/?", LinuxOption::kNone},
      {"/dry-run", LinuxOption::kNone},
      {"-", LinuxOption::kNone},
      {"-d", LinuxOption::kNone},
      {"\xC4\x80" "X", LinuxOption::kNone},
      {"", LinuxOption::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(LinuxOptionOf(c.word), c.option) << c.word;
}

TEST(LinuxOptionWords, ARefusedWordIsToldWithTheOptionItLikelyMeant) {
  struct Case {
    const char* word;
    const char* meant;  // nullptr: none
  };
  const Case cases[] = {
      {"--dryrun", "--dry-run"},     {"--dry-run=yes", "--dry-run"}, {"-dry-run", "--dry-run"},
      {"\xE2\x80\x94" "dry-run", "--dry-run"}, {"--vers", "--version"}, {"--HELPME", "--help"},
      {"--", nullptr},               {"--xyz", nullptr},
  };
  for (const Case& c : cases) {
    std::string line = UnknownOptionLine(c.word);
    EXPECT_EQ(line.find("\"" + std::string(c.word) + "\" is no option"), 0u) << line;
    size_t meant_at = c.meant ? line.find(std::string("did you mean ") + c.meant + "?") : std::string::npos;
    EXPECT_EQ(line.find("did you mean"), meant_at) << line;
    EXPECT_NE(line.find("--help, --version, --dry-run and --check"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace fc
