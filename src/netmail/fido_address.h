// A FidoNet address zone:net/node.point, its text forms and its parsing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dos_terms.h"

namespace fc {

struct FidoAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const FidoAddress&) const = default;
};

// Supplies the zone, net or node that an address text leaves out.
inline constexpr FidoAddress kDefaultAddress{2, 240, 1, 0};

// Only the first 23 characters of an address text count.
inline constexpr size_t kAddressTextMax = 23;

// An address as read from its text, and the console lines that tell what
// could not be read in it, zone first.
struct ParsedAddress {
  FidoAddress address;
  std::vector<Text> complaints;
};

// zone:net/node.point[@domain]; missing parts come from kDefaultAddress
// (the point is 0), a domain is ignored ("Domain ignored in " + the cut
// text), a part that is not a number becomes 0 ("Error in " + part).
ParsedAddress ParseFidoAddress(const Text& text);

// net/node, at most 11 characters.
Text FormatNetNode(const FidoAddress& address);
// zone:net/node (no zone when it is 0), cut to 16 characters.
Text FormatZoneNetNode(const FidoAddress& address);
// zone:net/node.point (no point when it is 0), at most 23 characters.
Text FormatFidoAddress(const FidoAddress& address);

}  // namespace fc
