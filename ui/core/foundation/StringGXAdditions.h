#pragma once

#include <compare>
#include <string_view>

// Sorting for names shown in lists: an empty string sorts after a non-empty one; otherwise the
// comparison ignores case and reads digit runs as numbers ("Track 2" < "track 10"), in the
// user's locale.
std::weak_ordering customCompare(std::string_view receiver, std::string_view other);
