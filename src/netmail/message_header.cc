#include "netmail/message_header.h"

#include "driver/text.h"
#include "netmail/message_texts.h"
#include "netmail/netmail_request.h"
#include "support/byte_codec.h"

namespace fc {
namespace {

// The subject field ends with a NUL, so 71 characters fit. A longer fax
// file path keeps its end, where the file's own name is.
Text SubjectFieldText(const Text& subject) {
  constexpr size_t kMax = msg::kSubjectChars;
  return subject.size() <= kMax ? subject : subject.substr(subject.size() - kMax);
}

}  // namespace

std::string FillMessageHeader(const NetmailRequest& request, const DateTime& now) {
  std::string header(kMessageHeaderSize, '\0');
  PutChars(header, msg::kFromUserName, request.FromName, msg::kUserNameChars);
  PutChars(header, msg::kToUserName, request.ToName, msg::kUserNameChars);
  PutChars(header, msg::kSubject, SubjectFieldText(request.Subject), msg::kSubjectChars);
  PutChars(header, msg::kDateTime, MessageDateText(now), msg::kDateTimeChars);
  PutU16(header, msg::kDestNode, request.DestAddress.node);
  PutU16(header, msg::kOrigNode, request.OrigAddress.node);
  PutU16(header, msg::kOrigNet, request.OrigAddress.net);
  PutU16(header, msg::kDestNet, request.DestAddress.net);
  PutU16(header, msg::kDestZone, request.DestAddress.zone);
  PutU16(header, msg::kOrigZone, request.OrigAddress.zone);
  PutU16(header, msg::kDestPoint, request.DestAddress.point);
  PutU16(header, msg::kOrigPoint, request.OrigAddress.point);
  PutU16(header, msg::kAttribute, request.Attributes);
  return header;
}

}  // namespace fc
