#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <string_view>

namespace pf {

class Value;

// Arrays and dictionaries share storage between copies, so a small value read from a few hundred
// bytes can stand for an exponential tree: a level that holds the level below twice, thirty times
// over. Every writer that spells a value out (JSON, property lists, descriptions) stops at this
// size instead of exhausting the machine.
inline constexpr size_t kMaximumWrittenBytes = size_t(64) << 20;
inline constexpr const char* kOutputTooLargeReason = "the text would be larger than 64 MiB";

// Whether spelling `value` out would pass `limit` bytes, counting each node at `nodeOverhead`
// bytes beside its text. Stops walking as soon as the answer is known, so it is cheap on the
// hostile values it exists for.
bool exceedsWrittenBound(const Value& value, size_t nodeOverhead,
                         size_t limit = kMaximumWrittenBytes);

}  // namespace pf

namespace pf {

// Where a writer already spelled out storage that several values share, at each depth (the depth
// matters for indented text). A writer copies the earlier text instead of walking the storage
// again, so shared storage costs the bytes it writes, up to the bound, never its expanded walk.
class SharedStorageSpellings {
public:
    enum class Result { Copied, TooLarge, NotSeen };
    // Appends to `out` the text written earlier for `value`'s storage at `depth`, if there is one.
    Result appendEarlierSpelling(const Value& value, size_t depth, std::string& out) const;
    // The place [offset, length] of the text written earlier for `value`'s storage at `depth`, or
    // null; for a writer that keeps its own buffer.
    const std::pair<size_t, size_t>* earlierSpelling(const Value& value, size_t depth) const;
    // Records that out[start, end) spells `value` at `depth`; only shared storage is recorded.
    void remember(const Value& value, size_t depth, size_t start, size_t end);

private:
    std::map<std::pair<const void*, size_t>, std::pair<size_t, size_t>> _spellings;
};

}  // namespace pf
