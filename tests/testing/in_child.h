// Running a piece of a test in a forked child, where it may give up its
// privileges or enter a mount namespace of its own without touching the
// test process.
#pragma once

#include <functional>
#include <string>

namespace fc::testing {

// Runs `body` in a forked child and returns the text it returned (up to
// 64 KiB); "<child died>" when it ended otherwise.
std::string InChild(const std::function<std::string()>& body);

// In a child: becomes the user and group nobody (65534), with no other
// groups. Empty on success, else why it cannot (it needs root).
std::string BecomeNobody();

// In a child: enters a mount namespace of its own, in which `dir` is a
// read-only bind mount of itself. Empty on success, else why it cannot.
std::string MountReadOnly(const std::string& dir);

}  // namespace fc::testing
