#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint64_t kKRXResourceArchiveMaximumBytes = 10'485'760;
inline constexpr size_t kKRXResourceArchiveMaximumEntries = 4096;

// Unpacks a channel's resource archive (a gzip-compressed tar) into `folder`, which must exist.
// Only folders and regular files are made, by this code, with modes of its own: links, hard
// links, devices, FIFOs, absolute names and ".." stop the unpacking, as does a path that would
// leave the folder, a repeated entry, more than 4,096 entries or 10,485,760 bytes. Each stop is
// logged ("FEED_PARSER", level 3) and answers false; what was written so far stays in the folder
// for the caller to remove.
[[nodiscard]] bool KRXExtractResourceArchiveAtPath(const std::string& archivePath, const std::string& folder);
// The same from bytes in memory.
[[nodiscard]] bool KRXExtractResourceArchiveData(std::string_view data, const std::string& folder);
