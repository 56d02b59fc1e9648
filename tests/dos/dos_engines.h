// One harness, two engines: a DosRun runs in DOSBox or on FreeDOS in qemu
// as its `engine` says, and gives the same DosResult either way. The tests
// are parametrized by the engine and the way (Rig), and say which
// engine showed what where the two answer differently.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "dosbox_run.h"
#include "freedos_run.h"

namespace fc::testing {

inline DosResult RunDos(const DosRun& run) {
  return run.engine == Engine::kFreedos ? RunInFreedos(run) : RunInDosbox(run);
}

inline void PrintTo(Engine engine, std::ostream* os) { *os << EngineName(engine); }

// An engine and a way of the DOS program on it.
struct Rig {
  Engine engine;
  Way way;
};

inline std::string RigName(const Rig& rig) { return std::string(EngineName(rig.engine)) + "_" + WayName(rig.way); }
inline void PrintTo(const Rig& rig, std::ostream* os) { *os << RigName(rig); }

// Every way on each engine. VCPI is DOSBox's alone: V86ON.COM uses
// DOSBox's own VCPI, and FreeDOS here has no V86 monitor, so FreeDOS
// meets the real mode and the tests' own DPMI host (DPMIHOST.EXE) on it.
inline const Rig kEveryRig[] = {
    {Engine::kDosbox, Way::kReal},  {Engine::kDosbox, Way::kVcpi},  {Engine::kDosbox, Way::kDpmi},
    {Engine::kDosbox, Way::kDpmiOverVcpi}, {Engine::kFreedos, Way::kReal}, {Engine::kFreedos, Way::kDpmi},
};

inline const Rig kFreedosRigs[] = {{Engine::kFreedos, Way::kReal}, {Engine::kFreedos, Way::kDpmi}};

// Empty when the rig's engine and peers are here, else what is missing;
// *must_fail says whether, under FAXCRIER_REQUIRE_DOSBOX=1, the miss fails
// (the tests' own peers and the engines' programs must be there; the
// shared peers only where their folder is).
inline std::string RigMissing(const Rig& rig, bool* must_fail) {
  const char* required = std::getenv("FAXCRIER_REQUIRE_DOSBOX");
  const bool required_here = required && std::string(required) == "1";
  *must_fail = required_here;
  if (rig.engine == Engine::kDosbox) {
    if (std::string missing = DosTestsMissing(); !missing.empty()) return missing;
    if (std::string missing = OwnPeersMissing(rig.way); !missing.empty()) return missing;
    *must_fail = required_here && DosPeersFolderThere();
    return PeersMissing(rig.way);
  }
  if (std::string(kDosExe).empty() || !HostFileExists(kDosExe)) return "FAXCRIER.EXE is not built";
  if (std::string missing = OwnPeersMissing(rig.way); !missing.empty()) return missing;
  if (std::string missing = FreedosMissing(); !missing.empty()) {
    // The boot floppy is a peer: a clone without the peers' folder skips.
    *must_fail = required_here && (DosPeersFolderThere() || missing.find("freedos-boot.img") == std::string::npos);
    return missing;
  }
  if (rig.way != Way::kReal && rig.way != Way::kDpmi) {
    *must_fail = false;
    return "FreeDOS has no V86 monitor here: VCPI is tested in DOSBox alone";
  }
  return {};
}

#define SKIP_WITHOUT_RIG(rig)                                                 \
  do {                                                                        \
    bool must_fail = false;                                                   \
    std::string missing = ::fc::testing::RigMissing(rig, &must_fail);         \
    if (!missing.empty()) {                                                   \
      if (must_fail) FAIL() << missing << " (required)";                      \
      GTEST_SKIP() << missing;                                                \
    }                                                                         \
  } while (0)

}  // namespace fc::testing
