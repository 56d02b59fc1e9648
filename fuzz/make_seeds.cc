// Writes the seed inputs of the fuzz targets that start from the sample
// system's own files: fuzz_seeds <corpus dir>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sample_system.h"

namespace {

void Save(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string WithLength(const std::string& first, const std::string& rest) {
  std::string b(2, '\0');
  b[0] = static_cast<char>(first.size() & 0xFF);
  b[1] = static_cast<char>(first.size() >> 8);
  return b + first + rest;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds <corpus dir>\n");
    return 2;
  }
  std::filesystem::path corpus = argv[1];
  auto tree = fc::samples::StandardSampleSystem();
  const std::string cfg = tree.files.at("D:\\ZFAX\\ZFAX.CFG").bytes;
  const std::string log = tree.files.at("D:\\ZFAX\\ZFAXIN.LOG").bytes;
  Save(corpus / "fax_files", "sample", WithLength(cfg, log));
  Save(corpus / "fax_files", "one_record", WithLength(cfg, log.substr(0, 16 + 245)));
  Save(corpus / "setup_file", "sample", tree.files.at("C:\\FD\\SETUP.FD").bytes);
  const std::string newest = log.substr(16 + 2 * 245, 245);
  Save(corpus / "report_lines", "sample", newest.substr(211, 34) + newest.substr(0, 6));
  return 0;
}
