#include "platform/exit_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fc {
namespace {

// The codes the manual's EXIT STATUS lists, each an ".It <number>" item.
std::set<int> ManualExitCodes() {
  std::ifstream in(std::string(FAXCRIER_SOURCE_DIR) + "/docs/faxcrier.1");
  std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t from = page.find("\n.Sh EXIT STATUS\n");
  size_t to = page.find("\n.Sh ", from + 1);
  EXPECT_NE(from, std::string::npos) << "the manual has no EXIT STATUS section";
  std::string section = page.substr(from, to - from);
  std::set<int> codes;
  std::regex item("\n\\.It ([0-9]+)\n");
  for (auto it = std::sregex_iterator(section.begin(), section.end(), item); it != std::sregex_iterator(); ++it)
    codes.insert(std::stoi((*it)[1]));
  return codes;
}

// The batch files route on the codes the manual lists: a code the program
// chooses that the manual leaves out, or one the manual promises that the
// program never gives, is a fault of one of them.
TEST(ExitCodes, TheTableIsTheManualsExitStatus) {
  std::set<int> table;
  for (const exit_code::Entry& e : exit_code::kTable) {
    EXPECT_TRUE(table.insert(e.code).second) << e.code << " twice in the table";
    EXPECT_TRUE(e.code >= 0 && e.code <= 255) << e.code;
  }
  EXPECT_EQ(table, ManualExitCodes());
}

}  // namespace
}  // namespace fc
