#include "platform/host_platform.h"

#include <cstdio>
#include <cstdlib>

namespace fc {

// Placeholder until the host platform lands.
std::unique_ptr<HostPlatform> MakeHostPlatform(int, char**) {
  std::fputs("host platform not built yet\n", stderr);
  std::exit(70);
}

}  // namespace fc
