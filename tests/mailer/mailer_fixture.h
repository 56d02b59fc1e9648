// A run in memory with a received fax, for the mailer tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "driver/run_state.h"
#include "platform/memory_platform.h"
#include "platform/run_end.h"

namespace fc::testing {

inline std::string Padded(std::string text, size_t width) {
  text.resize(width, '\0');
  return text;
}

class MailerTest : public ::testing::Test {
 protected:
  // Builds the run state for a command tail; env, files and faults are set
  // on mem before or after, as the test needs.
  RunState& Start(const std::string& tail) {
    mem.sys.command_tail = tail;
    state = std::make_unique<RunState>(mem.platform());
    FaxLogRecord& r = state->record;
    r.year = 1994;
    r.month = 6;
    r.day = 15;
    r.hour = 12;
    r.minute = 30;
    r.logbuf_fname = Padded("FAX00012.FAX", 129);
    r.logbuf_faxcid = Padded("+49 40 1234567", 20);
    r.conn_minutes = 2;
    r.conn_seconds = 5;
    r.ConnPageCnt = 3;
    state->FaxFileSize = 48213;
    return *state;
  }

  void SetTask(uint8_t task) {
    state->TaskPresent = true;
    state->TaskNumber = task;
  }

  // Runs f and gives the RunEnd it threw; fails the test when none came.
  template <typename F>
  RunEnd EndOf(F f) {
    try {
      f();
    } catch (const RunEnd& e) {
      return e;
    }
    ADD_FAILURE() << "the run did not end";
    return RunEnd{-1, false, nullptr};
  }

  std::string Bytes(const std::string& path) { return mem.fs.FileBytes(path).value_or("<missing>"); }

  // A new, empty platform for the next case of a table (the old run state
  // goes with it).
  void Fresh() {
    state.reset();
    platform_.emplace();
  }

 private:
  std::optional<MemoryPlatform> platform_{std::in_place};

 protected:
  MemoryPlatform& mem = *platform_;  // the same storage across Fresh()
  std::unique_ptr<RunState> state;
};

}  // namespace fc::testing
