#include "platform/host/linux_options.h"

#include "platform/ascii.h"

namespace fc {
namespace {

struct Named {
  std::string_view name;
  LinuxOption option;
};
constexpr Named kOptions[] = {
    {"help", LinuxOption::kHelp},
    {"version", LinuxOption::kVersion},
    {"dry-run", LinuxOption::kDryRun},
    {"check", LinuxOption::kCheck},
};

// The bytes of a character that looks like a dash at the start of `text`,
// 0 for none: hyphens, dashes and minus signs of Unicode in UTF-8; the
// en and em dash of code page 1252 (0x96, 0x97, which never start a UTF-8
// character); code page 437's box line (0xC4) where it does not lead a
// UTF-8 letter.
size_t DashLikeAt(std::string_view text) {
  static constexpr std::string_view kUtf8Dashes[] = {
      "\xE2\x80\x90", "\xE2\x80\x91", "\xE2\x80\x92", "\xE2\x80\x93", "\xE2\x80\x94",
      "\xE2\x80\x95", "\xE2\x88\x92", "\xEF\xB9\x98", "\xEF\xB9\xA3", "\xEF\xBC\x8D",
  };
  for (std::string_view dash : kUtf8Dashes)
    if (text.substr(0, dash.size()) == dash) return dash.size();
  if (text.empty()) return 0;
  unsigned char first = static_cast<unsigned char>(text[0]);
  if (first == 0x96 || first == 0x97) return 1;
  bool leads_utf8 = text.size() >= 2 && (static_cast<unsigned char>(text[1]) & 0xC0) == 0x80;
  return first == 0xC4 && !leads_utf8 ? 1 : 0;
}

// A name without case, dashes, underscores and blanks: "Dry_Run" is "dryrun".
std::string Squeezed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '-' && c != '_' && c != ' ') out += AsciiLower(c);
  return out;
}

// Past every leading dash, real or look-alike.
std::string_view WithoutDashes(std::string_view text) {
  for (;;) {
    if (!text.empty() && text[0] == '-') {
      text.remove_prefix(1);
    } else if (size_t n = DashLikeAt(text)) {
      text.remove_prefix(n);
    } else {
      return text;
    }
  }
}

}  // namespace

LinuxOption LinuxOptionOf(std::string_view parameter) {
  if (parameter.substr(0, 2) == "--") {
    for (const Named& o : kOptions)
      if (EqualsIgnoringAsciiCase(parameter.substr(2), o.name)) return o.option;
    return LinuxOption::kUnknown;
  }
  if (DashLikeAt(parameter) > 0) return LinuxOption::kUnknown;
  // One dash: the DOS program's switches, but for our names that none of
  // its switches (-A -H -L -N -IM -DEBUG -?) begins, also behind a second
  // dash that only looks like one (a hyphen and an en dash).
  if (parameter.size() > 1 && parameter[0] == '-') {
    std::string name = Squeezed(WithoutDashes(parameter.substr(1)));
    if (name == "dryrun" || name == "version" || name == "check") return LinuxOption::kUnknown;
  }
  return LinuxOption::kNone;
}

std::string UnknownOptionLine(std::string_view parameter) {
  std::string_view typed = WithoutDashes(parameter);
  std::string name = Squeezed(typed.substr(0, typed.find('=')));
  std::string meant;
  for (const Named& o : kOptions) {
    std::string full = Squeezed(o.name);
    if (!name.empty() && (full.compare(0, name.size(), name) == 0 || name.compare(0, full.size(), full) == 0))
      meant = " (did you mean --" + std::string(o.name) + "?)";
  }
  return "\"" + std::string(parameter) + "\" is no option of this program" + meant +
         ": nothing was run. Its options are --help, --version, --dry-run and --check, typed with two "
         "plain dashes in any case; the DOS switches begin with one dash (faxcrier --help)";
}

}  // namespace fc
