// A FidoNet address zone:net/node.point.
#pragma once

#include <cstdint>

namespace fc {

struct FidoAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const FidoAddress&) const = default;
};

}  // namespace fc
