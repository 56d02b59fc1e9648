// The few functions that the compiler and the header-only parts of the
// standard library call, for a program linked without any C or C++
// library. The standard library's failures (std::__throw_*) end the run
// as run-time errors; nothing is ever thrown.
#include <cstddef>
#include <cstdint>

#include "platform/dos_terms.h"
#include "platform/run_end.h"

extern "C" {

// The string instructions move four bytes a step; on a slow DOS machine
// (or DOSBox before it has sped up) a byte loop costs the run noticeably.
void* memcpy(void* dest, const void* src, size_t n) {
  void* d = dest;
  size_t words = n / 4, rest = n % 4;
  asm volatile("rep movsl\n\tmov %3, %%ecx\n\trep movsb"
               : "+D"(d), "+S"(src), "+c"(words)
               : "r"(rest)
               : "memory");
  return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
  auto* d = static_cast<unsigned char*>(dest);
  auto* s = static_cast<const unsigned char*>(src);
  if (d < s || d >= s + n) {
    memcpy(dest, src, n);
  } else {
    d += n;
    s += n;
    while (n--) *--d = *--s;
  }
  return dest;
}

void* memset(void* dest, int value, size_t n) {
  void* d = dest;
  uint32_t fill = static_cast<uint8_t>(value) * 0x01010101u;
  size_t words = n / 4, rest = n % 4;
  asm volatile("rep stosl\n\tmov %3, %%ecx\n\trep stosb"
               : "+D"(d), "+c"(words)
               : "a"(fill), "r"(rest)
               : "memory");
  return dest;
}

int memcmp(const void* a, const void* b, size_t n) {
  auto* p = static_cast<const unsigned char*>(a);
  auto* q = static_cast<const unsigned char*>(b);
  for (; n--; ++p, ++q)
    if (*p != *q) return *p < *q ? -1 : 1;
  return 0;
}

void* memchr(const void* s, int c, size_t n) {
  auto* p = static_cast<const unsigned char*>(s);
  for (; n--; ++p)
    if (*p == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p);
  return nullptr;
}

size_t strlen(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// A pure virtual function called during construction: an object used
// before it was made.
void __cxa_pure_virtual() { fc::RaiseRuntimeError(210); }

// Static objects are never destroyed: the process ends with INT 21h 4Ch.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

}  // extern "C"

// Range and length faults of the library's containers are range-check
// errors (201); a failed allocation is a heap overflow (203); an empty
// std::function called is an object not initialised (210).
// Declared (as never returning) by the library headers that <string>
// brings in.
namespace std {

void __throw_length_error(const char*) { fc::RaiseRuntimeError(201); }
void __throw_logic_error(const char*) { fc::RaiseRuntimeError(201); }
void __throw_out_of_range(const char*) { fc::RaiseRuntimeError(201); }
void __throw_out_of_range_fmt(const char*, ...) { fc::RaiseRuntimeError(201); }
void __throw_invalid_argument(const char*) { fc::RaiseRuntimeError(201); }
// A container that asks for more than any heap holds: the place is the
// container's code that asked.
__attribute__((noinline)) void __throw_bad_alloc() {
  fc::RaiseRuntimeErrorAt(fc::dos::kHeapOverflow, __builtin_return_address(0));
}
__attribute__((noinline)) void __throw_bad_array_new_length() {
  fc::RaiseRuntimeErrorAt(fc::dos::kHeapOverflow, __builtin_return_address(0));
}
void __throw_bad_function_call() { fc::RaiseRuntimeError(210); }

}  // namespace std
