/*
 * Estimates how large a value would be when written out, and finds text that was already written
 * for the same storage. Both halves key on the address of shared container storage: the counter
 * caches one size per address, the spellings one place in the output per address and depth. A
 * lookup finds text only after remember has recorded it.
 */
#include "platform/base/OutputBound.h"

#include "platform/base/Value.h"

#include <unordered_map>

namespace pf {

namespace {

class SizeCounter {
public:
    SizeCounter(size_t nodeOverhead, size_t limit) : _overhead(nodeOverhead), _limit(limit) {}

    // The written size of `value`, or more than the limit as soon as it passes it. Storage that
    // several values share is sized once, so a ladder of shared levels costs one visit a level.
    size_t sizeOf(const Value& value) {
        const void* shared = value.sharedContainerStorage();
        if (shared) {
            auto known = _known.find(shared);
            if (known != _known.end()) return known->second;
        }
        size_t size = _overhead;
        switch (value.type()) {
        case Value::Type::String: size += value.stringValue().size(); break;
        case Value::Type::Data: size += value.dataValue().size() * 2; break;
        case Value::Type::Array:
            for (const Value& item : value.arrayValue()) {
                size += sizeOf(item);
                if (size > _limit) break;
            }
            break;
        case Value::Type::Dictionary:
            for (const auto& [key, item] : value.dictionaryValue()) {
                size += key.size() + _overhead + sizeOf(item);
                if (size > _limit) break;
            }
            break;
        default: break;
        }
        // A sum cut short by the limit is cached too. It already exceeds the limit, so a container
        // that reuses it goes over as well.
        if (shared) _known.emplace(shared, size);
        return size;
    }

private:
    size_t _overhead;
    size_t _limit;
    std::unordered_map<const void*, size_t> _known;
};

}  // namespace

bool exceedsWrittenBound(const Value& value, size_t nodeOverhead, size_t limit) {
    return SizeCounter(nodeOverhead, limit).sizeOf(value) > limit;
}

const std::pair<size_t, size_t>* SharedStorageSpellings::earlierSpelling(const Value& value, size_t depth) const {
    const void* storage = value.sharedContainerStorage();
    if (!storage) return nullptr;
    auto found = _spellings.find({storage, depth});
    return found == _spellings.end() ? nullptr : &found->second;
}

SharedStorageSpellings::Result SharedStorageSpellings::appendEarlierSpelling(const Value& value, size_t depth,
                                                                            std::string& out) const {
    const auto* earlier = earlierSpelling(value, depth);
    if (!earlier) return Result::NotSeen;
    auto [offset, length] = *earlier;
    if (out.size() + length > kMaximumWrittenBytes) return Result::TooLarge;
    // Positions rather than pointers are stored, so they stay good while `out` grows, provided
    // `out` is the buffer that remember's offsets refer to.
    out.append(out, offset, length);
    return Result::Copied;
}

// `end` must not be less than `start`, or the unsigned length wraps. A second call for the same
// storage and depth replaces the first place.
void SharedStorageSpellings::remember(const Value& value, size_t depth, size_t start, size_t end) {
    if (const void* storage = value.sharedContainerStorage()) _spellings[{storage, depth}] = {start, end - start};
}

}  // namespace pf
