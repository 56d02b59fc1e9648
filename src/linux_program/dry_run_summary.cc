#include "linux_program/dry_run_summary.h"

#include <string_view>

#include "driver/text.h"
#include "mailer/inbound_history.h"
#include "mailer/last_caller.h"
#include "netmail/message_header.h"
#include "support/byte_codec.h"

namespace fc {
namespace {

// Where the continuation lines of a block start.
const Text kIndent(13, ' ');

Text NameOf(const Text& path) {
  size_t at = path.find_last_of("\\/");
  return UpperText(at == Text::npos ? path : path.substr(at + 1));
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

Text Number(uint64_t value) {
  Text digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

Text TwoDigits(unsigned value) { return value < 10 ? "0" + Number(value) : Number(value); }

Text Hex4(uint16_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  Text out = "0x";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
  return out;
}

// Control bytes of stored texts show as ^A and the like.
Text Visible(std::string_view text) {
  Text out;
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20) {
      out += '^';
      out += static_cast<char>('@' + b);
    } else {
      out += c;
    }
  }
  return out;
}

Text PString(std::string_view b, size_t off, size_t max_len) {
  size_t len = GetU8(b, off);
  if (len > max_len) len = max_len;
  return Text(b.substr(off + 1, len));
}

Text UpToNul(std::string_view field) { return Text(field.substr(0, field.find('\0'))); }

// Lines ended by CR LF, as the report's.
size_t CrLfLines(std::string_view text) {
  size_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string_view::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

// Seconds since 1970 (UTC) as a date and time, by the civil calendar.
Text UtcText(int64_t seconds) {
  int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  int64_t rest = seconds - days * 86400;
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  unsigned day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return Number(static_cast<uint64_t>(year)) + "-" + TwoDigits(month) + "-" + TwoDigits(day) + " " +
         TwoDigits(static_cast<unsigned>(rest / 3600)) + ":" + TwoDigits(static_cast<unsigned>(rest / 60 % 60)) +
         " UTC";
}

Text Address(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  Text text = Number(zone) + ":" + Number(net) + "/" + Number(node);
  if (point != 0) text += "." + Number(point);
  return text;
}

Text AttributeNames(uint16_t word) {
  static const char* const kNames[16] = {"private", "crash", "received", "sent", "file attached", "in transit",
                                          "orphan", "kill/sent", "local", "hold", "reserved", "file request",
                                          "receipt request", "receipt", "audit request", "update request"};
  Text names;
  for (int bit = 0; bit < 16; ++bit)
    if (word & (1u << bit)) names += Text(names.empty() ? "" : ", ") + kNames[bit];
  return names;
}

Text Line(std::string_view label, const Text& text) {
  Text padded(label);
  padded.resize(kIndent.size(), ' ');
  return padded + text + "\n";
}

Text More(const Text& text) { return kIndent + text + "\n"; }

Text DescribeReport(const FileChange& c) {
  if (!c.exists) {
    return Line("Report", c.path + ": " + Number(CrLfLines(c.last_contents)) +
                              " lines, written, copied into the netmail, then deleted");
  }
  return Line("Report", c.path + ": " + Number(CrLfLines(c.after)) + " lines, " +
                            (c.existed ? "written over the old one" : "written"));
}

// The record behind the last whole one of the old file is the new entry.
Text DescribeHistory(const FileChange& c) {
  Text out = Line("History", c.path + " grows from " + Number(static_cast<uint64_t>(c.BeforeSize())) + " to " +
                                 Number(static_cast<uint64_t>(c.AfterSize())) + " bytes");
  constexpr int64_t kSize = kInboundHistoryRecordSize;
  int64_t at = c.BeforeSize() / kSize * kSize;
  if (!c.exists || at < c.from || c.from + static_cast<int64_t>(c.after.size()) < at + kSize) return out;
  std::string_view e = std::string_view(c.after).substr(static_cast<size_t>(at - c.from), kSize);
  using namespace inbound_field;
  out += More(TwoDigits(GetU16(e, kDay)) + "." + TwoDigits(GetU16(e, kMonth)) + "." + Number(GetU16(e, kYear)) + " " +
              TwoDigits(GetU16(e, kHour)) + ":" + TwoDigits(GetU16(e, kMinute)) + "  " +
              Visible(PString(e, kName, kNameWidth)) + "  from " + Visible(PString(e, kStation, kStationWidth)));
  out += More("task " + Number(GetU8(e, kTask)) + ", connected " + Number(GetU16(e, kSeconds)) + " s, " +
              Number(GetU32(e, kFileSize)) + " bytes, " + Number(GetU16(e, kPages)) + " pages");
  return out;
}

Text DescribeLastCaller(const FileChange& c) {
  constexpr size_t kSize = kLastCallerRecordSize;
  if (!c.exists || c.from != 0 || c.after.size() < kSize) return Line("Last caller", c.path + ": changed");
  std::string_view r = std::string_view(c.after).substr(0, kSize);
  using namespace last_caller_field;
  int64_t when = static_cast<int32_t>(GetU32(r, kUnixTime));
  bool rest_kept = c.before.size() >= kSize &&
                   std::string_view(c.before).substr(kMailersOwn, kSize - kMailersOwn) == r.substr(kMailersOwn);
  Text out = Line("Last caller", c.path + " record 0: " + Visible(PString(r, kName, kNameWidth)) + "  from " +
                                     Visible(PString(r, kStation, kStationWidth)));
  out += More("at " + UtcText(when) + " (Unix time " + (when < 0 ? "-" : "") +
              Number(static_cast<uint64_t>(when < 0 ? -when : when)) + "); bytes " + Number(kMailersOwn) + "-" +
              Number(kSize - 1) + " " + (rest_kept ? "as the mailer left them" : "changed"));
  return out;
}

Text DescribeNetmail(const FileChange& c) {
  const std::string& m = c.after;
  Text size = Number(static_cast<uint64_t>(c.AfterSize()));
  if (c.from != 0 || m.size() < kMessageHeaderSize)
    return Line("Netmail", c.path + ", " + size + " bytes, no whole header");
  std::string_view b = m;
  std::string_view text = b.substr(kMessageHeaderSize);
  size_t nul = text.find('\0');
  bool complete = nul != std::string_view::npos && nul + 1 == text.size() && nul > 0 && text[nul - 1] == '\r';
  text = text.substr(0, nul);
  if (complete) text.remove_suffix(1);  // the CR in front of the NUL ends the text
  Text out = Line("Netmail", c.path + ", " + size + " bytes, " + (complete ? "complete" : "INCOMPLETE"));
  out += More("from " + UpToNul(b.substr(msg::kFromUserName, msg::kUserNameWidth)) + " (" +
              Address(GetU16(b, msg::kOrigZone), GetU16(b, msg::kOrigNet), GetU16(b, msg::kOrigNode),
                      GetU16(b, msg::kOrigPoint)) +
              ") to " + UpToNul(b.substr(msg::kToUserName, msg::kUserNameWidth)) + " (" +
              Address(GetU16(b, msg::kDestZone), GetU16(b, msg::kDestNet), GetU16(b, msg::kDestNode),
                      GetU16(b, msg::kDestPoint)) +
              ")");
  out += More("subject (the attached fax) " + UpToNul(b.substr(msg::kSubject, msg::kSubjectWidth)));
  uint16_t attribute = GetU16(b, msg::kAttribute);
  out += More("attributes " + Hex4(attribute) + " (" + AttributeNames(attribute) + "), date " +
              UpToNul(b.substr(msg::kDateTime, msg::kDateTimeWidth)));
  size_t text_lines = 0;
  for (size_t start = 0; start < text.size();) {
    size_t cr = text.find('\r', start);
    size_t end = cr == std::string_view::npos ? text.size() : cr;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line[0] == '\x01') {
      out += More(Visible(line));
    } else {
      ++text_lines;
    }
    start = end + 1;
  }
  out += More("then the report as its text: " + Number(text_lines) + " lines");
  return out;
}

Text DescribeOther(const FileChange& c) {
  if (!c.existed && !c.exists) return Line("File", c.path + ": written, then deleted");
  if (!c.existed) return Line("File", c.path + ": created, " + Number(static_cast<uint64_t>(c.AfterSize())) + " bytes");
  if (!c.exists) return Line("File", c.path + ": deleted");
  return Line("File", c.path + ": changed, " + Number(static_cast<uint64_t>(c.BeforeSize())) + " bytes before, " +
                          Number(static_cast<uint64_t>(c.AfterSize())) + " after");
}

// A work file that was there before the run: a dead one of an earlier
// run, which this run takes over for its message.
Text DescribeWorkFileTakenOver(const FileChange& c) {
  return Line("Work file", c.path + ": a dead work file of an earlier run (" +
                               Number(static_cast<uint64_t>(c.BeforeSize())) + " bytes), taken over: emptied, " +
                               "written and renamed to " + NameOf(c.renamed_to));
}

Text Describe(const FileChange& c) {
  Text name = NameOf(c.path);
  if (!c.exists && !c.renamed_to.empty()) {
    // Told under its new name; a file that was there before is told too.
    return c.existed && EndsWith(name, ".TMP") ? DescribeWorkFileTakenOver(c) : "";
  }
  if (StartsWith(name, "ZF") && EndsWith(name, ".TMP")) return DescribeReport(c);
  if (c.exists && EndsWith(name, ".HIS")) return DescribeHistory(c);
  if (c.exists && StartsWith(name, "LASTC")) return DescribeLastCaller(c);
  if (c.exists && EndsWith(name, ".MSG")) return DescribeNetmail(c);
  return DescribeOther(c);
}

}  // namespace

Text DescribeChanges(const std::vector<FileChange>& changes) {
  Text out;
  for (const FileChange& c : changes) out += Describe(c);
  return out.empty() ? Line("", "(nothing)") : out;
}

Text DryRunSummary(const std::vector<FileChange>& changes, int exit_code) {
  return "----- Dry run: nothing was written. The run would have changed: -----\n" + DescribeChanges(changes) +
         "----- The run's exit code: " + Number(static_cast<uint64_t>(exit_code)) + " -----\n";
}

}  // namespace fc
