#include "platform/base/Patterns.h"

#include <unicode/regex.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

namespace {

// Host and path patterns are a few dozen characters.
constexpr size_t kMaximumPatternLength = 1024;
// ICU counts its limit in units of 10,000 steps of its engine: a million steps, which an honest
// pattern over a host or a path never comes near, while a pattern that backtracks without end
// reaches it in a moment. Counted in steps, not time, the verdict does not depend on the load.
constexpr int32_t kStepLimit = 100;
// The backtracking's room, on the heap.
constexpr int32_t kStackLimitBytes = 1 << 20;

icu::UnicodeString unicodeOf(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
}

}  // namespace

bool pf::outsidePatternMatches(std::string_view pattern, std::string_view text, PatternExtent extent) {
    if (pattern.size() > kMaximumPatternLength || text.size() > size_t(INT32_MAX)) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher matcher(unicodeOf(pattern), UREGEX_CASE_INSENSITIVE, status);
    if (U_FAILURE(status)) return false;
    const icu::UnicodeString subject = unicodeOf(text);
    matcher.reset(subject);
    matcher.setTimeLimit(kStepLimit, status);
    matcher.setStackLimit(kStackLimitBytes, status);
    if (U_FAILURE(status)) return false;
    const bool found = extent == PatternExtent::wholeText ? matcher.matches(status) : matcher.find(status);
    return U_SUCCESS(status) && found;
}
