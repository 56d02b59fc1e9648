// describe_run <before-dir> <after-dir>: the closing screen of `make demo`,
// telling in plain words what one run changed in the sample system, by
// comparing a copy taken before the run (<before-dir>) with the system as
// the run left it (<after-dir>). The words are those of a dry run's
// summary (src/linux_program/dry_run_summary.h), so the two can be held side by
// side.
#include <cstdio>
#include <cstring>

#include "linux_program/dry_run_summary.h"
#include "tree_changes.h"

int main(int argc, char** argv) {
  static const char kUsage[] = "usage: describe_run <before-dir> <after-dir>  (trees as make_sample writes them)\n";
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::fputs(fc::DescribeChanges(fc::samples::TreeChanges(argv[1], argv[2])).c_str(), stdout);
  return 0;
}
