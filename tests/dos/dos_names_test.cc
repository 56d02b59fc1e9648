// Names and paths as DOS reads them, read alike by both programs: each
// scene runs the Linux program and FAXCRIER.EXE in DOSBox on the same tree
// and both must end alike, byte for byte: the names DOS finds by their
// padding, the ones it finds nothing by, the longest path DOS takes, a
// TASK text DOS would cut, a mailer meant and not found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fax_files.h"
#include "side_by_side.h"

namespace fc {
namespace {

using samples::DosTree;

struct NameCase {
  const char* name;
  testing::SideBySideScene scene;
  int exit_code;
  const char* dos_err;  // what the DOS program says on standard error, or nullptr for nothing
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// The sample system whose log names the newest fax `fname`.
testing::SideBySideScene FaxNamed(std::string fname) {
  return testing::SceneWith([fname](DosTree& t) {
    std::vector<samples::LogRecordSpec> faxes = samples::SampleFaxes();
    faxes.back().fname = fname;
    t.Put("D:\\ZFAX\\ZFAXIN.LOG", samples::BuildFaxLog(faxes));
  });
}

// The sample's ZFAX moved to `dir` (ZFAX.CFG stays in D:\ZFAX, naming it).
testing::SideBySideScene FaxDirectoryAt(std::string dir) {
  return testing::SceneWith([dir](DosTree& t) {
    t.Put("D:\\ZFAX\\ZFAX.CFG", samples::BuildFaxConfig(0x0310, dir));
    t.Put(dir + "\\ZFAXIN.LOG", t.files.at("D:\\ZFAX\\ZFAXIN.LOG").bytes);
    t.Put(dir + "\\INFAX\\FAX00012.FAX", t.files.at("D:\\ZFAX\\INFAX\\FAX00012.FAX").bytes);
    t.Dir(dir + "\\TEMP");
  });
}

testing::SideBySideScene WithArgs(std::vector<std::string> args) {
  testing::SideBySideScene scene;
  scene.args = std::move(args);
  return scene;
}

testing::SideBySideScene WithEnv(std::map<std::string, std::string> env) {
  testing::SideBySideScene scene;
  scene.env = std::move(env);
  return scene;
}

// "D:" and seven directories of eight: 65 characters.
const std::string kDeep = "D:\\ZFAXZFAX\\ZFAXZFAX\\ZFAXZFAX\\ZFAXZFAX\\ZFAXZFAX\\ZFAXZFAX\\ZFAXZFAX";

const NameCase kCases[] = {
    {"BlankBeforeTheDotIsPadding", FaxNamed("FAX00012 .FAX"), 0, nullptr},
    {"TrailingBlankIsPadding", FaxNamed("FAX00012.FAX "), 0, nullptr},
    {"ASecondDotAtTheEndNamesNothing", FaxNamed("FAX00012.FAX."), 2, nullptr},
    {"BlanksAndASecondDotNameNothing", FaxNamed("FAX00012.FAX  ."), 2, nullptr},
    {"ADirectoryWithTwoDotsNamesNothing", WithArgs({"D:\\ZFAX..", "-H", "-L", "-N"}), 1, nullptr},
    // The log's directory of 65 characters is taken; its fax file's path of
    // 84 is not, though DOSBox would take 81.
    {"AFaxPathLongerThan79IsNotFound", FaxDirectoryAt(kDeep), 2, nullptr},
    // A directory of 67 characters, though the log's path has only 78.
    {"ADirectoryLongerThan66IsNotFound", FaxDirectoryAt(kDeep + "\\Z"), 1, nullptr},
    // Under -N a fax path of 75 characters, which DOS takes and the
    // netmail's subject cannot hold.
    {"AFaxPathLongerThanTheSubjectIsRefusedUnderN", FaxDirectoryAt(kDeep.substr(0, 56)), 1, nullptr},
    {"ATaskTextOfSevenIsRefused", WithEnv({{"FD", "C:\\FD"}, {"TZ", "CET-1"}, {"TASK", "1234567"}}), 1, nullptr},
    {"AMailerMeantAndNotFound", WithEnv({{"TZ", "CET-1"}}), 1,
     "faxcrier: no mailer found: neither FD nor IM is set (a full DOS environment\r\n"
     "  loses them), but -H and -L ask for the mailer's files; no entry and no\r\n"
     "  netmail are written, and the run ends with exit code 1\r\n"},
};

class DosNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DosNames, BothProgramsReadThemAsDosDoes) {
  SKIP_WITHOUT_DOSBOX();
  const NameCase& c = GetParam();
  testing::TempDir dir;
  testing::SideBySideResult r = testing::RunSideBySide(c.scene, dir.path());
  testing::ExpectSameEnd(r, c.exit_code);
  EXPECT_EQ(r.dos_err, c.dos_err ? c.dos_err : "");
  EXPECT_EQ(testing::UnwrappedDiagnostics(r.dos_err), testing::WithCrLf(testing::WithoutHostPath(r.linux_run.err)));
  std::printf("%s: exit %d, written:%s\n", c.name, r.linux_run.exit_code, testing::WrittenByRun(r).c_str());
}

INSTANTIATE_TEST_SUITE_P(Scenes, DosNames, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fc
