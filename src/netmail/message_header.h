// The 190-byte header of a stored message (FTS-0001 layout, with the
// destination and origin zone and point in the bytes 176 to 183).
#pragma once

#include <cstddef>
#include <string>

#include "platform/dos_terms.h"
#include "platform/system.h"

namespace fc {

struct NetmailRequest;

inline constexpr size_t kMessageHeaderSize = 190;

// Offsets of the header's fields; a text field's width holds its
// characters and a NUL.
namespace msg {
inline constexpr size_t kFromUserName = 0, kUserNameWidth = 36;
inline constexpr size_t kToUserName = 36;
inline constexpr size_t kSubject = 72, kSubjectWidth = 72;
inline constexpr size_t kDateTime = 144, kDateTimeWidth = 20;
inline constexpr size_t kTimesRead = 164;
inline constexpr size_t kDestNode = 166;
inline constexpr size_t kOrigNode = 168;
inline constexpr size_t kCost = 170;
inline constexpr size_t kOrigNet = 172;
inline constexpr size_t kDestNet = 174;
inline constexpr size_t kDestZone = 176;
inline constexpr size_t kOrigZone = 178;
inline constexpr size_t kDestPoint = 180;
inline constexpr size_t kOrigPoint = 182;
inline constexpr size_t kReplyTo = 184;
inline constexpr size_t kAttribute = 186;
inline constexpr size_t kNextReply = 188;
// The characters the text fields hold before their NUL.
inline constexpr size_t kUserNameChars = 35, kSubjectChars = 71, kDateTimeChars = 19;
static_assert(kFromUserName + kUserNameWidth == kToUserName && kToUserName + kUserNameWidth == kSubject);
static_assert(kSubject + kSubjectWidth == kDateTime && kDateTime + kDateTimeWidth == kTimesRead);
static_assert(kNextReply + 2 == kMessageHeaderSize);
}  // namespace msg

// The header for the request, dated `now`; every byte not set is 0.
std::string FillMessageHeader(const NetmailRequest& request, const DateTime& now);

}  // namespace fc
