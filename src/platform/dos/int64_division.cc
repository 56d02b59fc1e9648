// 64-bit division and remainder, which a 386 has no instruction for; the
// compiler calls these for the int64_t file positions and sizes.
#include <cstdint>

namespace {

uint64_t DivideUnsigned(uint64_t n, uint64_t d, uint64_t* remainder) {
  uint64_t q = 0, r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) | ((n >> bit) & 1);
    if (r >= d) {
      r -= d;
      q |= uint64_t{1} << bit;
    }
  }
  if (remainder) *remainder = r;
  return q;
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" {

uint64_t __udivdi3(uint64_t n, uint64_t d) { return DivideUnsigned(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  DivideUnsigned(n, d, &r);
  return r;
}

int64_t __divdi3(int64_t n, int64_t d) {
  uint64_t q = DivideUnsigned(Magnitude(n), Magnitude(d), nullptr);
  return (n < 0) != (d < 0) ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  DivideUnsigned(Magnitude(n), Magnitude(d), &r);
  return n < 0 ? -static_cast<int64_t>(r) : static_cast<int64_t>(r);
}

}  // extern "C"

// 64-bit shifts by a variable count, which the compiler calls for when it
// optimises for size; made of 32-bit shifts, so that none calls itself.
namespace {

struct Halves {
  uint32_t lo, hi;
};

Halves Split(uint64_t v) { return {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)}; }
uint64_t Join(Halves h) { return static_cast<uint64_t>(h.hi) << 32 | h.lo; }

}  // namespace

extern "C" {

uint64_t __lshrdi3(uint64_t v, int count) {
  Halves h = Split(v);
  if (count >= 32) return Join({h.hi >> (count - 32), 0});
  if (count == 0) return v;
  return Join({h.lo >> count | h.hi << (32 - count), h.hi >> count});
}

uint64_t __ashldi3(uint64_t v, int count) {
  Halves h = Split(v);
  if (count >= 32) return Join({0, h.lo << (count - 32)});
  if (count == 0) return v;
  return Join({h.lo << count, h.hi << count | h.lo >> (32 - count)});
}

int64_t __ashrdi3(int64_t v, int count) {
  Halves h = Split(static_cast<uint64_t>(v));
  const int32_t hi = static_cast<int32_t>(h.hi);
  if (count >= 32) return static_cast<int64_t>(Join({static_cast<uint32_t>(hi >> (count - 32)), static_cast<uint32_t>(hi >> 31)}));
  if (count == 0) return v;
  return static_cast<int64_t>(Join({h.lo >> count | h.hi << (32 - count), static_cast<uint32_t>(hi >> count)}));
}

}  // extern "C"
