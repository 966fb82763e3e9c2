#pragma once

#include <cstddef>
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
