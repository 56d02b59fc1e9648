#include "netmail/message_header.h"

#include <gtest/gtest.h>

#include "message_files.h"
#include "netmail/netmail_request.h"

namespace fc {
namespace {

// The composition always writes to its own address; the header keeps the
// two apart all the same, each word at its place.
TEST(FillMessageHeader, PutsEachAddressWordAtItsOwnOffset) {
  NetmailRequest request;
  request.FromName = "FaxCrier";
  request.ToName = std::string(35, 'T');
  request.Subject = "D:\\Zfax\\Infax\\Fax00012.Fax";
  request.OrigAddress = {1, 2, 3, 4};
  request.DestAddress = {5, 6, 7, 8};
  request.Attributes = 0x0191;
  std::string header = FillMessageHeader(request, DateTime{1994, 3, 7, 9, 5, 30, 0});
  ASSERT_EQ(header.size(), 190u);
  auto m = samples::ReadStoredMessage(header);
  EXPECT_EQ(m.to_field, std::string(35, 'T') + '\0');
  EXPECT_EQ(m.date_field, std::string("07 Mar 94  09:05:30\0", 20));
  EXPECT_EQ((std::vector<int>{m.orig_zone, m.orig_net, m.orig_node, m.orig_point}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ((std::vector<int>{m.dest_zone, m.dest_net, m.dest_node, m.dest_point}), (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ((std::vector<int>{m.times_read, m.cost, m.reply_to, m.next_reply}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(m.attribute, 0x0191);
}

}  // namespace
}  // namespace fc
