#pragma once
// Whether this build runs under AddressSanitizer and
// UndefinedBehaviorSanitizer (make test BUILD=build-sanitize). Their run
// time needs resources of its own that some tests take away on purpose:
// UndefinedBehaviorSanitizer checks that memory is readable through a pipe
// of its own, so a process without a free file handle sees every virtual
// call reported as a bad object.

namespace fc::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif
#else
inline constexpr bool kUnderSanitizers = false;
#endif

// The skip's reason for a test that leaves a process no free file handle.
inline constexpr const char* kNoHandleForTheSanitizers =
    "the sanitizers' run time checks memory through a pipe of its own, and the test's limit of open "
    "files leaves it none";

}  // namespace fc::testing
