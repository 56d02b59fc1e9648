// describe_run <system-dir> <history-bytes-before> <message-name>: the last
// screen of `make demo`, telling in plain words what one run wrote into the
// sample system (FrontDoor in c/FD, ZFAX in d/ZFAX).
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "mailer_files.h"
#include "message_files.h"
#include "support/byte_codec.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Control bytes of stored texts show as ^A and the like.
std::string Visible(const std::string& text) {
  std::string out;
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

std::string Address(uint16_t zone, uint16_t net, uint16_t node, uint16_t point) {
  std::string text = std::to_string(zone) + ":" + std::to_string(net) + "/" + std::to_string(node);
  if (point != 0) text += "." + std::to_string(point);
  return text;
}

void DescribeHistory(const std::string& root, long before) {
  std::string his = ReadFile(root + "/c/FD/INBOUND.HIS");
  std::printf("History      C:\\FD\\INBOUND.HIS grew from %ld to %zu bytes\n", before, his.size());
  if (his.size() < static_cast<size_t>(before) + 102) return;
  auto e = fc::samples::ParseHistoryEntry(std::string_view(his).substr(his.size() - 102));
  std::printf("             %02u.%02u.%u %02u:%02u  %s  from %s\n", e.day, e.month, e.year, e.hour, e.minute,
              Visible(e.name).c_str(), Visible(e.cid).c_str());
  std::printf("             task %u, connected %u s, %d bytes, %u pages\n", e.task, e.seconds, e.size, e.pages);
}

void DescribeLastCaller(const std::string& root) {
  std::string lc = ReadFile(root + "/c/FD/LASTCALL.FD");
  if (lc.size() < 224) return;
  auto pstring = [&](size_t off) { return lc.substr(off + 1, static_cast<unsigned char>(lc[off])); };
  std::time_t t = static_cast<int32_t>(fc::GetU32(lc, 80));
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
  std::printf("Last caller  C:\\FD\\LASTCALL.FD record 0: %s  from %s\n", Visible(pstring(0)).c_str(),
              Visible(pstring(31)).c_str());
  std::printf("             at %s (Unix time %ld); bytes 84-223 as the mailer left them\n", when,
              static_cast<long>(t));
}

std::string AttributeNames(uint16_t word) {
  static const char* const kNames[16] = {"private", "crash", "received", "sent", "file attached", "in transit",
                                          "orphan", "kill/sent", "local", "hold", "reserved", "file request",
                                          "receipt request", "receipt", "audit request", "update request"};
  std::string names;
  for (int bit = 0; bit < 16; ++bit)
    if (word & (1u << bit)) names += std::string(names.empty() ? "" : ", ") + kNames[bit];
  return names;
}

void DescribeMessage(const std::string& root, const std::string& name) {
  std::string bytes = ReadFile(root + "/c/FD/NETMAIL/" + name);
  auto m = fc::samples::ReadStoredMessage(bytes);
  if (!m.valid) {
    std::printf("Netmail      (none written)\n");
    return;
  }
  std::printf("Netmail      C:\\FD\\NETMAIL\\%s, %zu bytes, %s\n", name.c_str(), bytes.size(),
              m.ends_with_cr_nul ? "complete" : "INCOMPLETE");
  std::printf("             from %s (%s) to %s (%s)\n", m.from_user_name.c_str(),
              Address(m.orig_zone, m.orig_net, m.orig_node, m.orig_point).c_str(), m.to_user_name.c_str(),
              Address(m.dest_zone, m.dest_net, m.dest_node, m.dest_point).c_str());
  std::printf("             subject (the attached fax) %s\n", m.subject.c_str());
  std::printf("             attributes 0x%04X (%s), date %s\n", m.attribute, AttributeNames(m.attribute).c_str(),
              m.date_time.c_str());
  for (const auto& line : m.control_lines) std::printf("             ^A%s\n", Visible(line).c_str());
  std::printf("             then the report as its text: %zu lines\n", m.text_lines.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: describe_run <system-dir> <history-bytes-before> <message-name>\n");
    return 2;
  }
  std::string root = argv[1];
  std::printf("Report       D:\\ZFAX\\TEMP\\ZF.TMP: twelve lines, copied into the netmail, then deleted (-N)\n");
  DescribeHistory(root, std::stol(argv[2]));
  DescribeLastCaller(root);
  DescribeMessage(root, argv[3]);
  return 0;
}
