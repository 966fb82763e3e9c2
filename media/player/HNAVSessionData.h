#pragma once

#include <optional>
#include <string>
#include <string_view>

// The chapter dictionary a master playlist names in its session-data tag: the URI="…" text of
// the first such tag that carries one on its own line, exactly as written (it may be relative or
// empty; the player decides what may be fetched). None when no tag carries one.
//
// The playlist comes from the stream's server, so the reader is a plain scan: one pass over each
// tag's line, with no recursion or backtracking whose depth or time grows with a long line.
std::optional<std::string> HNAVSessionDataChapterURI(std::string_view playlist);
