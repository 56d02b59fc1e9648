#include "netmail/fido_address.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

constexpr FidoAddress kDef = kDefaultAddress;

struct ParseCase {
  const char* text;
  FidoAddress expected;
  const char* console;  // every line it writes, each ended by "\n"
};

const ParseCase kParseCases[] = {
    {"1:234/56", {1, 234, 56, 0}, ""},
    {"234/56", {kDef.zone, 234, 56, 0}, ""},
    {"5", {kDef.zone, kDef.net, kDef.node, 0}, ""},
    {":234/56", {kDef.zone, 234, 56, 0}, ""},
    {"/56", {kDef.zone, 0, kDef.node, 0}, "Error in \n"},
    {"1:234/56.7", {1, 234, 56, 7}, ""},
    {"1:234/56.7@fidonet", {1, 234, 56, 7}, "Domain ignored in 1:234/56.7@fidonet\n"},
    {"1:234/56@fidonet", {1, 234, 56, 0}, "Domain ignored in 1:234/56@fidonet\n"},
    {"1:23x/56", {1, 0, 56, 0}, "Error in 23x\n"},
    // Only the first 23 characters count; the domain line shows them.
    {"2:2448/100.12345@fidonet.org", {2, 2448, 100, 12345}, "Domain ignored in 2:2448/100.12345@fidone\n"},
    {"0:234/56", {0, 234, 56, 0}, ""},
    {"1:234/56.0", {1, 234, 56, 0}, ""},
    {"65535:65535/65535", {65535, 65535, 65535, 0}, ""},
    {"-1:65536/65537.x", {65535, 0, 1, 0}, "Error in x\n"},
};

TEST(ParseFidoAddress, TakesEachPartOrItsDefaultAndReportsWhatItCannotRead) {
  for (const ParseCase& c : kParseCases) {
    ParsedAddress parsed = ParseFidoAddress(c.text);
    EXPECT_EQ(parsed.address, c.expected) << c.text;
    std::string lines;
    for (const Text& complaint : parsed.complaints) lines += complaint + "\n";
    EXPECT_EQ(lines, c.console) << c.text;
  }
}

struct FormatCase {
  FidoAddress address;
  const char* net_node;
  const char* zone_net_node;
  const char* full;
};

const FormatCase kFormatCases[] = {
    {{1, 234, 56, 0}, "234/56", "1:234/56", "1:234/56"},
    {{1, 234, 56, 7}, "234/56", "1:234/56", "1:234/56.7"},
    {{0, 234, 56, 7}, "234/56", "234/56", "234/56.7"},
    {{0, 0, 0, 0}, "0/0", "0/0", "0/0"},
    // The one 17-character zone:net/node form loses its last digit.
    {{65535, 65535, 65535, 65535}, "65535/65535", "65535:65535/6553", "65535:65535/6553.65535"},
};

TEST(FormatFidoAddress, LeavesOutZoneAndPointWhenTheyAreZero) {
  for (const FormatCase& c : kFormatCases) {
    EXPECT_EQ(FormatNetNode(c.address), c.net_node);
    EXPECT_EQ(FormatZoneNetNode(c.address), c.zone_net_node);
    EXPECT_EQ(FormatFidoAddress(c.address), c.full);
  }
}

}  // namespace
}  // namespace fc
