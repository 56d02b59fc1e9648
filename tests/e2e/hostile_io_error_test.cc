// An I/O error where the run looks for a file (the host's EIO, given by
// strace at the stat of that file alone) is told as what it is: a run-time
// error with the standard-error line that names the file and the host's
// words, never the program's "not found" of a missing file, in a real run
// and in a dry run alike. Nothing is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "stress/host_tree.h"
#include "testing/run_binary.h"
#include "testing/sanitizers.h"
#include "testing/strace.h"
#include "testing/temp_dir.h"

namespace fc {
namespace {

// Every file below `dir` with its bytes.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) all[e.path().string()] = testing::ReadHostFile(e.path().string());
  return all;
}

struct IoErrorCase {
  const char* file;       // the name whose every stat meets EIO
  const char* dos_path;   // as the run names it
  const char* not_found;  // the console's line for a missing file, which must not come
};

TEST(HostIoError, AtTheLookForAFileIsARuntimeErrorWithItsLineNotAMissingFile) {
  if (std::string why = testing::StraceUnusable(); !why.empty()) GTEST_SKIP() << why;
  const IoErrorCase cases[] = {
      {"ZFAX.CFG", "D:\\ZFAX\\ZFAX.CFG", "not found"},
      {"FAX00012.FAX", "D:\\Zfax\\Infax\\Fax00012.Fax", "The FaxFile was not Found"},
  };
  for (const IoErrorCase& c : cases) {
    for (bool dry : {false, true}) {
      SCOPED_TRACE(std::string(c.file) + (dry ? ", dry run" : ""));
      stress::HostTree tree;
      std::map<std::string, std::string> before = Files(tree.dir.path());
      testing::RunOptions options;
      options.program = testing::kStrace;
      options.args = {"-f", "-o", "/dev/null", "-P", c.file, "-e", "trace=%%stat", "-e", "inject=%%stat:error=EIO",
                      FAXCRIER_BINARY};
      if (dry) options.args.push_back("--dry-run");
      for (const char* a : {"D:\\ZFAX", "-H", "-L", "-N"}) options.args.push_back(a);
      options.env = {{"FAXCRIER_DRIVES", tree.drives}, {"FD", "C:\\FD"}};
      // LeakSanitizer cannot look for leaks in a process under ptrace and
      // ends it with an error of its own.
      if (testing::kUnderSanitizers) options.env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=0";
      options.cwd = tree.dir.path();
      testing::RunResult r = testing::RunProgram(options);
      EXPECT_EQ(r.exit_code, 5) << r.out << r.err;
      EXPECT_EQ(r.out.find(c.not_found), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("Runtime error 005 at "), std::string::npos) << r.out;
      EXPECT_NE(r.err.find(std::string("faxcrier: looking for ") + c.dos_path + " ("), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("): access denied (input/output error)"), std::string::npos) << r.err;
      EXPECT_EQ(Files(tree.dir.path()), before);
    }
  }
}

}  // namespace
}  // namespace fc
