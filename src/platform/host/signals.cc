#include "platform/host/signals.h"

#include <signal.h>

#include <initializer_list>

namespace fc {
namespace {

// Whether a break has arrived: set by the handler of SIGINT, SIGTERM and
// SIGHUP, cleared by TakeBreak() when a console operation or a wait acts on
// it. A break that arrives while TakeBreak() clears the flag merges with
// the one being taken, which ends the run anyway.
volatile sig_atomic_t g_break_arrived = 0;

// Set once the run must finish whatever arrives; only the main flow sets
// it, the handler never reads it.
bool g_breaks_ignored = false;

void NoteBreak(int) { g_break_arrived = 1; }

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool TakeBreak() {
  if (!BreakArrived()) return false;
  g_break_arrived = 0;
  return true;
}

bool BreakArrived() { return g_break_arrived && !g_breaks_ignored; }

void IgnoreBreaksFromNowOn() { g_breaks_ignored = true; }

}  // namespace fc
