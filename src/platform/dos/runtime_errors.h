// The run-time errors that the DOS platform raises itself, numbered as the
// DOS programs of the time numbered them: a CPU fault of the program, a
// stack that ran out, a heap found broken. (A heap that gives out is
// dos::kHeapOverflow, as on every platform.)
#pragma once

namespace fc::dosx {

inline constexpr int kDivisionByZero = 200;  // the CPU's divide fault
inline constexpr int kStackOverflow = 202;
inline constexpr int kInvalidPointer = 204;  // a block or free list that is no heap's
inline constexpr int kGeneralFault = 216;    // every other CPU fault

}  // namespace fc::dosx
