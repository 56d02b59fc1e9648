// Replays the fuzz targets' seed inputs and every input that once made a
// target fail (kept in fuzz/regressions/<target>/), so a fault that was
// found stays fixed in the ordinary test run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/fuzz_targets.h"

namespace fc::fuzzing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReplayFolder(const Target& target, const fs::path& dir, int* replayed) {
  if (!fs::is_directory(dir)) return;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = ReadAll(entry.path());
    std::string problem = target.body(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(problem, "") << target.name << " input " << entry.path();
    ++*replayed;
  }
}

TEST(FuzzReplay, EverySeedAndEveryKeptFailureRunsClean) {
  const fs::path root = fs::path(FAXCRIER_SOURCE_DIR) / "fuzz";
  int replayed = 0;
  for (const Target& target : kTargets) {
    ReplayFolder(target, root / "corpus" / target.name, &replayed);
    ReplayFolder(target, root / "regressions" / target.name, &replayed);
  }
  EXPECT_GT(replayed, 0);
}

TEST(FuzzReplay, EmptyAndTinyInputsEndAsTheTableSays) {
  const uint8_t bytes[] = {0xFF, 0xFF, 0x00, 0x03, 'Z'};
  for (const Target& target : kTargets)
    for (size_t n = 0; n <= sizeof bytes; ++n) EXPECT_EQ(target.body(bytes, n), "") << target.name << " size " << n;
}

}  // namespace
}  // namespace fc::fuzzing
