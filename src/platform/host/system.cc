#include "platform/host/system.h"

#include <link.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fc {
namespace {

// Waits are cut into slices so a Ctrl-Break acts within this time.
constexpr int64_t kSliceNs = 20'000'000;

int64_t MonotonicNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// dl_iterate_phdr names the main program first; its load address is what
// addr2line subtracts.
int TakeFirstObject(struct dl_phdr_info* info, size_t, void* data) {
  *static_cast<uintptr_t*>(data) = info->dlpi_addr;
  return 1;
}

}  // namespace

void HostProbes::ReadMemory(uint32_t, uint8_t* out, size_t n) { std::memset(out, 0, n); }

std::string HostSystem::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::string(value) : std::string();
}

DateTime HostSystem::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tzset();
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  DateTime now;
  now.year = static_cast<uint16_t>(local.tm_year + 1900);
  now.month = static_cast<uint8_t>(local.tm_mon + 1);
  now.day = static_cast<uint8_t>(local.tm_mday);
  now.hour = static_cast<uint8_t>(local.tm_hour);
  now.minute = static_cast<uint8_t>(local.tm_min);
  now.second = static_cast<uint8_t>(local.tm_sec);
  now.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10'000'000);
  return now;
}

uint32_t HostSystem::ElapsedMs() { return static_cast<uint32_t>(MonotonicNs() / 1'000'000); }

void HostSystem::SleepMs(uint32_t ms) {
  console_.CheckBreak();
  const int64_t end = MonotonicNs() + int64_t{ms} * 1'000'000;
  for (int64_t left = end - MonotonicNs(); left > 0; left = end - MonotonicNs()) {
    int64_t slice = left < kSliceNs ? left : kSliceNs;
    struct timespec pause {0, static_cast<long>(slice)};
    nanosleep(&pause, nullptr);  // a signal cuts it short; the loop checks the flag
    console_.CheckBreak();
  }
}

void HostSystem::RaiseHandleLimit(int handles) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t want = static_cast<rlim_t>(handles);
  if (limit.rlim_cur >= want) return;  // RLIM_INFINITY is the largest value
  limit.rlim_cur = limit.rlim_max >= want ? want : limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

uint32_t HostSystem::CodeOffset(const void* code_address) {
  if (code_address == nullptr) return 0;  // no place known, as for a heap that gave out
  uintptr_t base = 0;
  dl_iterate_phdr(TakeFirstObject, &base);
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code_address) - base);
}

}  // namespace fc
