#include "platform/overlay/contents.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace fc {
namespace {

int64_t EndOf(const std::pair<const int64_t, std::string>& range) {
  return range.first + static_cast<int64_t>(range.second.size());
}

}  // namespace

// The new bytes and every range they overlap or touch become one range, so
// that a record written field by field is held as one piece.
void OverlayContents::Write(int64_t pos, std::string_view bytes) {
  if (bytes.empty()) return;
  int64_t start = pos;
  auto it = written_.upper_bound(pos);
  // Written on at the end of a range, clear of the next: the common case
  // of a file written piece by piece, kept in place.
  int64_t end = pos + static_cast<int64_t>(bytes.size());
  if (it != written_.begin() && EndOf(*std::prev(it)) == pos && (it == written_.end() || it->first > end)) {
    std::prev(it)->second.append(bytes);
    size_ = std::max(size_, end);
    return;
  }
  std::string merged(bytes);
  if (it != written_.begin() && EndOf(*std::prev(it)) >= pos) --it;
  while (it != written_.end() && it->first <= start + static_cast<int64_t>(merged.size())) {
    int64_t merged_end = start + static_cast<int64_t>(merged.size());
    std::string combined;
    if (it->first < start) combined = it->second.substr(0, static_cast<size_t>(start - it->first));
    combined += merged;
    if (EndOf(*it) > merged_end) combined += it->second.substr(static_cast<size_t>(merged_end - it->first));
    start = std::min(start, it->first);
    merged = std::move(combined);
    it = written_.erase(it);
  }
  int64_t merged_end = start + static_cast<int64_t>(merged.size());
  written_[start] = std::move(merged);
  size_ = std::max(size_, merged_end);
}

void OverlayContents::Truncate(int64_t size) {
  size_ = size;
  through_ = std::min(through_, size);
  auto it = written_.lower_bound(size);
  written_.erase(it, written_.end());
  if (!written_.empty()) {
    auto& last = *std::prev(written_.end());
    if (EndOf(last) > size) last.second.resize(static_cast<size_t>(size - last.first));
  }
}

DosError OverlayContents::Read(int64_t pos, char* out, size_t n, size_t* got, const ReadThrough& underneath) const {
  *got = 0;
  if (pos >= size_) return dos::kOk;
  int64_t end = pos + static_cast<int64_t>(std::min<uint64_t>(n, static_cast<uint64_t>(size_ - pos)));
  auto it = written_.upper_bound(pos);
  if (it != written_.begin() && EndOf(*std::prev(it)) > pos) --it;
  int64_t at = pos;
  while (at < end) {
    char* to = out + (at - pos);
    if (it != written_.end() && it->first <= at) {
      int64_t upto = std::min(end, EndOf(*it));
      std::memcpy(to, it->second.data() + (at - it->first), static_cast<size_t>(upto - at));
      at = upto;
      ++it;
      continue;
    }
    int64_t gap_end = it != written_.end() ? std::min(end, it->first) : end;
    int64_t below = std::max(at, std::min(gap_end, through_));
    while (at < below) {
      size_t part = 0;
      DosError rc = underneath(at, out + (at - pos), static_cast<size_t>(below - at), &part);
      if (rc != dos::kOk) return rc;
      if (part == 0) break;  // shorter underneath than when the run opened it: a hole
      at += static_cast<int64_t>(part);
    }
    std::memset(out + (at - pos), 0, static_cast<size_t>(gap_end - at));
    at = gap_end;
  }
  *got = static_cast<size_t>(end - pos);
  return dos::kOk;
}

}  // namespace fc
