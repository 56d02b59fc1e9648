// The received fax that the mailer tests announce, on the shared fixture.
#pragma once

#include <string>

#include "driver/run_state.h"
#include "testing/program_fixture.h"

namespace fc::testing {

inline std::string Padded(std::string text, size_t width) {
  text.resize(width, '\0');
  return text;
}

// A fixture whose run state holds a fax received on 15 June 1994, 12:30.
class MailerRun : public ProgramFixture {
 public:
  // Sets the command tail and gives the run state with the fax; env,
  // files and faults are set on mem before or after, as the test needs.
  RunState& Start(const std::string& tail) {
    mem.sys.command_tail = tail;
    RunState& s = state();
    FaxLogRecord& r = s.record;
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
    s.fax.FaxFileSize = 48213;
    Received();
    return s;
  }

  // The fax made anew from the record, as the run makes it once its file
  // is found; after a test changes the record.
  void Received() { state().fax = DecodeReceivedFax(state().record, state().fax.FaxFilePath, state().fax.FaxFileSize); }

  void SetTask(uint8_t task) {
    state().TaskPresent = true;
    state().TaskNumber = task;
  }
};

class MailerTest : public ::testing::Test, public MailerRun {
 protected:
  using MailerRun::Run;
};

}  // namespace fc::testing
