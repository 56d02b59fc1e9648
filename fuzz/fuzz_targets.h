// The bodies of the fuzz targets: each turns the fuzzer's bytes into one
// whole in-memory run on the sample system and returns what went wrong
// (empty when the run ended as the program's table says and left its
// files whole). The libFuzzer entry points and the replay test of the kept
// crash inputs share them.
#pragma once

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "stress/sample_run.h"

namespace fc::fuzzing {

inline std::string Finish(stress::SampleRun& run, const std::set<std::string>& before) {
  if (run.endless_wait) return "the run waited without end";
  if (std::string p = stress::ExitProblem(run.code, run.mem.console.output); !p.empty()) return p;
  if (std::string p = stress::FullFolderProblem(run); !p.empty()) return p;
  return stress::NetmailProblem(run, before);
}

inline std::set<std::string> MessagesNow(const stress::SampleRun& run) {
  auto names = run.Messages();
  return {names.begin(), names.end()};
}

// ZFAX.CFG and ZFAXIN.LOG from the input: a 16-bit little-endian length,
// that many bytes of configuration, the rest is the log.
inline std::string FuzzFaxFiles(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t cfg_size = 0;
  if (in.size() >= 2) {
    cfg_size = std::min<size_t>(static_cast<uint8_t>(in[0]) | static_cast<uint8_t>(in[1]) << 8, in.size() - 2);
    in.remove_prefix(2);
  }
  stress::SampleRun run;
  run.tree.Put("D:\\ZFAX\\ZFAX.CFG", std::string(in.substr(0, cfg_size)));
  run.tree.Put("D:\\ZFAX\\ZFAXIN.LOG", std::string(in.substr(cfg_size)));
  run.mem.sys.command_tail = "D:\\ZFAX -H -L -N -DEBUG";
  run.Lay();
  auto before = MessagesNow(run);
  run.Run();
  return Finish(run, before);
}

// SETUP.FD from the input.
inline std::string FuzzSetupFile(const uint8_t* data, size_t size) {
  stress::SampleRun run;
  run.tree.Put("C:\\FD\\SETUP.FD", std::string(reinterpret_cast<const char*>(data), size));
  run.Lay();
  auto before = MessagesNow(run);
  run.Run();
  return Finish(run, before);
}

// Lines of the input: the -A address text, the TZ value, then names of
// files in the netmail folder (the numbering reads them).
inline std::string FuzzTexts(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += static_cast<char>(data[i]);
    }
  }
  lines.resize(std::max<size_t>(lines.size(), 2));
  stress::SampleRun run;
  run.mem.sys.command_tail = "D:\\ZFAX -H -L -N -DEBUG -A" + lines[0];
  run.mem.sys.env["TZ"] = lines[1];
  // Each named file is a complete message, so only what the run writes is judged.
  const std::string message = run.tree.files.at(std::string(stress::kNetmailDir) + "\\1.MSG").bytes;
  for (size_t i = 2; i < lines.size() && i < 66; ++i) {
    const std::string& name = lines[i];
    // A name the folder can hold: no separators, wildcards, colon or NUL.
    if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string("\\/:*?\0", 6)) != std::string::npos)
      continue;
    run.tree.Put(std::string(stress::kNetmailDir) + "\\" + name, message);
  }
  run.Lay();
  auto before = MessagesNow(run);
  run.Run();
  return Finish(run, before);
}

// The newest log record's remote identification (20 bytes), then its
// result, connect and page fields (offsets 231-244) and its date and time
// (offsets 0-5), as far as the input reaches: every report line from any
// bytes.
inline std::string FuzzReportLines(const uint8_t* data, size_t size) {
  stress::SampleRun run;
  std::string log = run.tree.files.at("D:\\ZFAX\\ZFAXIN.LOG").bytes;
  constexpr size_t kNewest = 16 + 2 * 245;  // the sample log holds three records
  struct Span {
    size_t at, width;
  };
  size_t used = 0;
  for (Span s : {Span{211, 20}, Span{231, 14}, Span{0, 6}}) {
    size_t n = std::min(s.width, size - used);
    if (kNewest + s.at + n <= log.size()) log.replace(kNewest + s.at, n, reinterpret_cast<const char*>(data + used), n);
    used += n;
  }
  run.tree.Put("D:\\ZFAX\\ZFAXIN.LOG", log);
  run.mem.sys.command_tail = "D:\\ZFAX -H -L -N -DEBUG";
  run.Lay();
  auto before = MessagesNow(run);
  run.Run();
  std::string problem = Finish(run, before);
  if (problem.empty() && run.code == 0 && run.Messages().size() != before.size() + 1)
    problem = "a run that ended with 0 wrote no new message";
  return problem;
}

struct Target {
  const char* name;
  std::string (*body)(const uint8_t*, size_t);
};

inline constexpr Target kTargets[] = {
    {"fax_files", FuzzFaxFiles},
    {"setup_file", FuzzSetupFile},
    {"texts", FuzzTexts},
    {"report_lines", FuzzReportLines},
};

}  // namespace fc::fuzzing
