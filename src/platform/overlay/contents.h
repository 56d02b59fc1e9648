// What a file holds in a dry run, kept small whatever its size: the ranges
// the run wrote, over the bytes of a file underneath (up to `through`),
// zeros in any hole the run left behind the end underneath. Only the
// written ranges are held in memory; the rest is read through to the disk
// when the run reads it, so a dry run of a 4 GiB history costs what its
// appended record costs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/dos_terms.h"

namespace fc {

class OverlayContents {
 public:
  // Reads up to n bytes at pos of the file underneath into out; *got is
  // the count (short at its end).
  using ReadThrough = std::function<DosError(int64_t pos, char* out, size_t n, size_t* got)>;

  // No file underneath: empty, as a new or emptied file.
  OverlayContents() = default;
  // The file underneath at `source`, of `size` bytes, as it is.
  OverlayContents(Text source, int64_t size) : source_(std::move(source)), through_(size), size_(size) {}

  int64_t size() const { return size_; }
  // The full path of the file whose bytes show through, empty for none,
  // and how many of its bytes still show (fewer after a truncation).
  const Text& source() const { return source_; }
  int64_t through() const { return through_; }
  // The run's own bytes, by their offset; ranges neither overlap nor touch.
  const std::map<int64_t, std::string>& written() const { return written_; }

  void Write(int64_t pos, std::string_view bytes);
  // Ends the contents at `size`; what lay behind it is gone, also
  // underneath, should the file grow again.
  void Truncate(int64_t size);
  // Up to n bytes at pos into out (short only at the end); bytes that the
  // run has not written come through `underneath`, which is asked only
  // for bytes below through().
  DosError Read(int64_t pos, char* out, size_t n, size_t* got, const ReadThrough& underneath) const;

 private:
  Text source_;
  int64_t through_ = 0;
  int64_t size_ = 0;
  std::map<int64_t, std::string> written_;
};

}  // namespace fc
