#include "support/environment.h"

#include <cstring>

#include "driver/numbers.h"
#include "driver/run_state.h"
#include "driver/text.h"

namespace fc {
namespace {

using Probes = EnvironmentProbes;

constexpr uint16_t kDesqviewMinimum = 0x021A;  // version 2.26
constexpr uint8_t kOs2DosMajor = 20;
constexpr uint8_t kWindowsNtDosMajor = 30;
constexpr uint16_t kVmixSignature = 0x0798;
constexpr uint16_t kNovellDos = 0x1072;
constexpr size_t kDosTextMax = 50;

bool DesqviewPresent(Probes& p) {
  Probes::DesqviewAnswer a = p.DesqviewQuery();
  return a.al != 0xFF && a.bx >= kDesqviewMinimum;
}

bool WindowsEnhancedPresent(Probes& p) {
  uint8_t al = p.WindowsEnhancedCheck().al;
  return al != 0x00 && al != 0x01 && al != 0x80 && al != 0xFF;
}

bool DoubleDosPresent(Probes& p) {
  uint8_t al = p.DoubleDosCheck();
  return al == 1 || al == 2;
}

bool TaskSwitcherPresent(Probes& p) {
  Probes::TaskSwitcherAnswer a = p.TaskSwitcherCheck();
  return a.ax == 0 && (a.es != 0 || a.di != 0);
}

// MultiDos Plus leaves its name in the five bytes in front of its INT 15h
// handler.
bool MultiDosPlusPresent(Probes& p) {
  Probes::FarAddress vector = p.Int15Vector();
  uint32_t linear = static_cast<uint32_t>(vector.segment) * 16u + vector.offset - 5u;
  uint8_t bytes[5];
  p.ReadMemory(linear, bytes, sizeof bytes);
  return std::memcmp(bytes, "MDOS+", sizeof bytes) == 0;
}

uint8_t FindKind(Probes& p) {
  namespace mt = multitasker;
  if (DesqviewPresent(p)) return mt::DESQview;
  if (p.TopViewQuery() != 0) return mt::TopView;
  if (p.DosVersion().al == kOs2DosMajor) return mt::OS2;
  if (WindowsEnhancedPresent(p)) return mt::WindowsEnhanced;
  if (DoubleDosPresent(p)) return mt::DoubleDOS;
  if (p.WindowsRealCheck() == 0) return mt::WindowsStandard;
  if (TaskSwitcherPresent(p)) return mt::TaskSwitcher;
  if (MultiDosPlusPresent(p)) return mt::MultiDosPlus;
  if (p.VmixQuery().dx == kVmixSignature) return mt::VMiX;
  if (p.DosVersion().al == kWindowsNtDosMajor) return mt::WindowsNT;
  return mt::None;
}

uint16_t Word(uint8_t high, uint8_t low) { return static_cast<uint16_t>(high << 8 | low); }

uint16_t TopViewVersion(Probes& p) {
  uint16_t bx = p.TopViewQuery();
  // TaskView, DESQview before 2.26 and OmniView answer with these.
  if (bx == 0x0001 || bx == 0x0A01) return 0;
  return Word(static_cast<uint8_t>(bx & 0xFF), static_cast<uint8_t>(bx >> 8));
}

// OS/2 reports DOS version 20.30 for its 2.30 (10 times the major).
uint16_t Os2Version(Probes& p) {
  Probes::VersionAnswer v = p.DosVersion();
  return static_cast<uint16_t>(Word(v.al, v.ah) / 10);
}

// The name, "v", major "." minor; each number asks for the version again,
// the major first.
Text Versioned(Probes& p, uint8_t kind, const char* name) {
  Text major = NumberText(MultitaskerVersion(p, kind) >> 8);
  return name + major + "." + NumberText(MultitaskerVersion(p, kind) & 0xFF);
}

Text KindText(Probes& p, uint8_t kind) {
  namespace mt = multitasker;
  switch (kind) {
    case mt::DESQview:
      return Versioned(p, kind, "DESQview v");
    case mt::TopView:
      if (MultitaskerVersion(p, kind) == 0) return "TaskView, DESQview 2.00-2.25, OmniView, or Compatible";
      return Versioned(p, kind, "TopView v");
    case mt::OS2:
      return Versioned(p, kind, "OS/2 v");
    case mt::WindowsEnhanced:
      return "Windows v3." + NumberText(MultitaskerVersion(p, kind) & 0xFF) + " in Enhanced Mode";
    case mt::DoubleDOS:
      return "DoubleDOS";
    case mt::WindowsStandard:
      return "Windows 2.xx or 3.x in Real or Standard Mode";
    case mt::TaskSwitcher:
      return "DOS 5.0 Task Switcher or Compatible";
    case mt::MultiDosPlus:
      return "MultiDos Plus";
    case mt::VMiX:
      return Versioned(p, kind, "VMiX v");
    case mt::WindowsNT:
      return "Windows NT";
    default:
      return Text();
  }
}

}  // namespace

void DetectMultitasker(RunState& state) { state.MultitaskerKind = FindKind(state.os.sys.Probes()); }

uint16_t MultitaskerVersion(EnvironmentProbes& p, uint8_t kind) {
  namespace mt = multitasker;
  switch (kind) {
    case mt::DESQview:
      return p.DesqviewQuery().bx;
    case mt::TopView:
      return TopViewVersion(p);
    case mt::OS2:
      return Os2Version(p);
    case mt::WindowsEnhanced: {
      Probes::VersionAnswer v = p.WindowsEnhancedCheck();
      return Word(v.al, v.ah);
    }
    case mt::VMiX:
      return p.VmixQuery().ax;
    default:
      return 0;
  }
}

Text DosVersionText(System& sys) {
  Probes& p = sys.Probes();
  if (p.DrDosQuery() == kNovellDos) {
    Text version = sys.GetEnv("VER");
    if (version.find('.') == Text::npos) version += ".0";
    return Cut("Novell DOS " + Cut(version, kDosTextMax), kDosTextMax);
  }
  Probes::VersionAnswer v = p.DosVersion();
  return Cut("DOS " + NumberText(v.al) + "." + NumberText(v.ah), kDosTextMax);
}

void ShowEnvironmentLine(RunState& state) {
  Console& con = state.os.console;
  uint8_t kind = state.MultitaskerKind;
  if (kind != multitasker::OS2 && kind != multitasker::WindowsNT) con.Write(DosVersionText(state.os.sys) + " + ");
  con.WriteLine(KindText(state.os.sys.Probes(), kind));
}

}  // namespace fc
