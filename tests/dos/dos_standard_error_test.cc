// The DOS program says why, as the Linux program does: the diagnostic
// lines reach DOS's standard error (handle 2) with the same words, the DOS
// path and the reason, while standard output keeps the program's own
// texts byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/dos_terms.h"
#include "side_by_side.h"

namespace fc {
namespace {

struct DiagnosticCase {
  const char* name;
  testing::SideBySideScene scene;
  int exit_code;
  // The DOS line; the Linux program's is the same without its host path
  // and with the host's own words for the reason, up to the next ";".
  std::string dos_line;
  std::string dos_reason;
};

void PrintTo(const DiagnosticCase& c, std::ostream* os) { *os << c.name; }

// The line with the reason after "<path>: " or "opened: " in DOS's words.
std::string WithReason(std::string line, const std::string& reason) {
  size_t start = line.rfind(": ");
  if (size_t opened = line.find("opened: "); opened != std::string::npos) start = opened + 6;
  if (start == std::string::npos) return line;
  size_t end = line.find_first_of(";\n", start + 2);
  return line.replace(start + 2, end - start - 2, reason);
}

testing::SideBySideScene ReadOnlyHistory() {
  testing::SideBySideScene scene = testing::SceneWith([](samples::DosTree& t) {
    t.Put("C:\\FD\\INBOUND.HIS", t.files.at("C:\\FD\\INBOUND.HIS").bytes, dos::kAttrReadOnly);
  });
  scene.needs_file_modes = true;
  return scene;
}

const DiagnosticCase kCases[] = {
    {"ReadOnlyHistory", ReadOnlyHistory(),
     1,
     "faxcrier: C:\\FD\\INBOUND.HIS cannot be opened: access denied; its entry is left\r\n"
     "  out and the run ends with exit code 1\r\n",
     "access denied"},
    {"ConfigurationCutShort",
     testing::SceneWith([](samples::DosTree& t) {
       t.Put("D:\\ZFAX\\ZFAX.CFG", t.files.at("D:\\ZFAX\\ZFAX.CFG").bytes.substr(0, 40));
     }),
     100, "faxcrier: reading D:\\ZFAX\\ZFAX.CFG: the file is shorter than it must be\r\n",
     "the file is shorter than it must be"},
};

// On both engines: on FreeDOS the read-only history is a FAT file with the
// read-only bit, and STDERR.COM puts handle 2 on a file as FreeCOM cannot.
class DosStandardError : public ::testing::TestWithParam<std::tuple<testing::Engine, DiagnosticCase>> {};

TEST_P(DosStandardError, TheDosProgramSaysWhyOnStandardErrorInTheLinuxProgramsWords) {
  const testing::Engine engine = std::get<0>(GetParam());
  SKIP_WITHOUT_RIG((testing::Rig{engine, testing::Way::kReal}));
  const DiagnosticCase& c = std::get<1>(GetParam());
  SKIP_UNLESS_FILE_MODES_HOLD(c.scene);
  testing::TempDir dir;
  testing::SideBySideScene scene = c.scene;
  scene.engine = engine;
  testing::SideBySideResult r = testing::RunSideBySide(scene, dir.path());
  testing::ExpectSameEnd(r, c.exit_code);
  // The DOS screen's lines are broken where a word ends within 79 columns;
  // joined again they are the Linux program's.
  EXPECT_EQ(r.dos_err, c.dos_line);
  EXPECT_EQ(testing::UnwrappedDiagnostics(r.dos_err), testing::WithCrLf(WithReason(testing::WithoutHostPath(r.linux_run.err), c.dos_reason)))
      << r.linux_run.err;
  EXPECT_EQ(r.dos_run.out.find("faxcrier:"), std::string::npos) << "a diagnostic on standard output";
}

INSTANTIATE_TEST_SUITE_P(Scenes, DosStandardError,
                         ::testing::Combine(::testing::Values(testing::Engine::kDosbox, testing::Engine::kFreedos),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<DosStandardError::ParamType>& info) {
                           return std::string(testing::EngineName(std::get<0>(info.param))) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace fc
