#pragma once

#include <string_view>

namespace pf {

// How much of the text a pattern must cover.
enum class PatternExtent { wholeText, anywhere };

// Whether a regular expression the box was handed from outside (a service's URL bag names hosts
// and paths by them) matches a text, ignoring case. ICU's matcher runs it, with its backtracking
// kept on the heap up to a bound and a bounded count of steps, so that no pattern, however
// written, and no text, however long, can hang the box or overflow its stack. A pattern that
// does not compile or is longer than any real one, and a match that runs out of room or steps,
// match nothing.
bool outsidePatternMatches(std::string_view pattern, std::string_view text, PatternExtent extent);

}  // namespace pf
