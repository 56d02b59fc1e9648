// DOS wildcard matching, shared by the host and the in-memory file system.
#pragma once

#include <string_view>

namespace fc {

// Matches a file name against a pattern as DOS does: name and extension
// (split at the last '.') are matched separately, '*' takes the rest of
// its part, '?' one character (or none at the part's end), letters match
// without regard to ASCII case. "*.MSG" finds 17.MSG and 17.msg, not
// 17.MSGX.
bool MatchesDosPattern(std::string_view pattern, std::string_view name);

// True when the text holds a '*' or '?'.
bool HasWildcards(std::string_view text);

}  // namespace fc
