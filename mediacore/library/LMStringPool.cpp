/*
 * Keeps byte strings in one growing data block and hands out 1-based keys into a table of offsets
 * and lengths. In a counted pool equal strings share one key, found through a hash index, and a
 * holder count decides when a release lets the entry go. Released bytes stay in the block as waste
 * until a later add compacts it, and only then do their entries return to the free list. While the
 * access count is above 0, adding, retaining and releasing are refused, because a reader may hold
 * a pointer into the block.
 */
#include "mediacore/library/LMStringPool.h"

#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMHandle.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Value.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

// Maps the hash of a live string to its key. Different strings can share a hash, hence the
// multimap and the byte comparison in findEqual. No offsets are kept, so compaction, which moves
// bytes but keeps keys, leaves the index valid.
struct LMStringPoolIndex {
    std::unordered_multimap<uint64_t, uint32_t> keys;
};

namespace {

constexpr int32_t kInitialGrowthStep = 512;
// The step doubles with each growth of the data block, 512, 1024, 2048, 4096, and stays at 8192
// after the fourth.
constexpr int32_t kGrowthStepLimit = 8192;
constexpr int32_t kEntriesPerGrowth = 50;

bool isValid(const LMStringPool* pool) { return pool && pool->tag == kLMStringPoolTag; }
bool isCounted(const LMStringPool* pool) { return pool->options & kLMStringPoolCounted; }

LMStringPoolEntry* entryTable(const LMStringPool* pool) {
    return pool->entries ? static_cast<LMStringPoolEntry*>(pool->entries->data) : nullptr;
}
int32_t* countTable(const LMStringPool* pool) {
    return pool->counts ? static_cast<int32_t*>(pool->counts->data) : nullptr;
}
uint8_t* dataBytes(const LMStringPool* pool) { return pool->data ? static_cast<uint8_t*>(pool->data->data) : nullptr; }
int32_t capacity(const LMStringPool* pool) { return pool->data ? LMHandleGetSize(pool->data) : 0; }
// Counts the wasted bytes too. It is also the offset where the next string goes, since the free
// bytes are all at the end of the block.
int32_t usedBytes(const LMStringPool* pool) { return capacity(pool) - pool->freeBytes; }

// In a free entry length is the link to the next free one, so it is a byte count only after offset
// has been found not to be negative.
bool isLive(const LMStringPoolEntry& entry) { return entry.offset >= 0 && entry.length > 0; }

// Getters hold an access while they read, so that nothing reshapes the block under them.
struct ReadAccess {
    LMStringPool* pool;
    explicit ReadAccess(LMStringPool* p) : pool(p) { ++pool->accessCount; }
    ~ReadAccess() {
        if (pool->accessCount > 0) --pool->accessCount;
    }
};

// The live entry of a key; -50 for a free or released entry or a key out of range.
OSStatus liveEntry(const LMStringPool* pool, uint32_t key, LMStringPoolEntry* entry) {
    // Widened to 64 bits, so a key above INT32_MAX compares as the large number it is and fails
    // the range test.
    if (key == 0 || int64_t(key) > pool->entryCount || !entryTable(pool)) return kLMParamErr;
    *entry = entryTable(pool)[key - 1];
    return isLive(*entry) ? kLMNoErr : kLMParamErr;
}

void compactIfWasteful(LMStringPool* pool) {
    if (pool->wastedBytes == 0) return;
    int32_t used = usedBytes(pool);
    // Integer division: with 6000 bytes used, 1001 wasted gives 5 and compacts, 1000 wasted gives
    // 6 and does not. Blocks no larger than one growth step are left alone. The zero test above
    // also protects this division.
    if (used / pool->wastedBytes > 5 || used <= pool->growthStep) return;
    // Relies on the live lengths adding up to used minus wasted. With 6000 used, 1500 wasted and a
    // step of 1024 the new block has 5524 bytes: 4500 live ones, then 1024 free.
    LMHandle fresh = LMHandleCreate(pool->growthStep + used - pool->wastedBytes);
    if (!fresh) return;  // the waste stays until a later add manages it
    auto* to = static_cast<uint8_t*>(fresh->data);
    const uint8_t* from = dataBytes(pool);
    LMStringPoolEntry* entries = entryTable(pool);
    int32_t at = 0;
    for (int32_t i = 0; i < pool->entryCount; ++i) {
        LMStringPoolEntry& entry = entries[i];
        // Strings land in entry order, whatever their old offsets were. Keys are entry numbers, so
        // those held by callers stay good.
        if (isLive(entry)) {
            std::memcpy(to + at, from + entry.offset, size_t(entry.length));
            entry.offset = at;
            at += entry.length;
        } else if (entry.offset == kLMStringPoolReleasedEntry) {
            // The links are 1-based like the keys, which lets 0 end the list.
            entry.offset = kLMStringPoolFreeEntry;
            entry.length = pool->freeHead;
            pool->freeHead = i + 1;
        }
    }
    LMHandleDispose(pool->data);
    pool->data = fresh;
    pool->wastedBytes = 0;
    pool->freeBytes = pool->growthStep;
}

// Called only when the free list is empty; the new chain replaces freeHead, so entries still on
// the list would be lost. With 50 entries present, indexes 50 to 99 are added: index 50 links to
// entry 52, index 99 to 0, and freeHead becomes 51.
OSStatus growEntryTable(LMStringPool* pool) {
    const int32_t entryBytes = kEntriesPerGrowth * int32_t(sizeof(LMStringPoolEntry));
    OSStatus status = LMHandleGrow(&pool->entries, entryBytes);
    if (status != kLMNoErr) return status;
    if (isCounted(pool)) {
        status = LMHandleAppendZeros(&pool->counts, kEntriesPerGrowth * int32_t(sizeof(int32_t)));
        // The entry table is shrunk again so that it and the count table keep the same number of
        // rows; entryCount has not moved yet.
        if (status != kLMNoErr) {
            (void)LMHandleGrow(&pool->entries, -entryBytes);
            return status;
        }
    }
    LMStringPoolEntry* entries = entryTable(pool);
    for (int32_t i = 0; i < kEntriesPerGrowth; ++i) {
        int32_t index = pool->entryCount + i;  // 0-based
        entries[index].offset = kLMStringPoolFreeEntry;
        entries[index].length = i + 1 < kEntriesPerGrowth ? index + 2 : 0;
    }
    pool->freeHead = pool->entryCount + 1;
    pool->entryCount += kEntriesPerGrowth;
    return kLMNoErr;
}

// The 64-bit FNV-1a hash; the multiplication wraps, as unsigned arithmetic does. Adding, finding
// and removing must all use this same function.
uint64_t hashOf(const uint8_t* bytes, int32_t length) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (int32_t i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

void dropIndex(LMStringPool* pool) {
    delete pool->index;
    pool->index = nullptr;
}

// Made on the first add of a counted pool, from what the pool holds already.
LMStringPoolIndex* indexOf(LMStringPool* pool) {
    if (pool->index) return pool->index;
    // If memory runs out, the half-built index is freed and the pool's pointer stays null;
    // findEqual then scans the entries instead.
    try {
        auto index = std::make_unique<LMStringPoolIndex>();
        const LMStringPoolEntry* entries = entryTable(pool);
        for (int32_t i = 0; entries && i < pool->entryCount; ++i)
            if (isLive(entries[i]))
                index->keys.emplace(hashOf(dataBytes(pool) + entries[i].offset, entries[i].length), uint32_t(i + 1));
        pool->index = index.release();
    } catch (const std::bad_alloc&) {
    }
    return pool->index;
}

void indexAdd(LMStringPool* pool, const uint8_t* bytes, int32_t length, uint32_t key) {
    // Nothing is missed without an index: when one is made, it takes in every live entry.
    if (!pool->index) return;
    try {
        pool->index->keys.emplace(hashOf(bytes, length), key);
    } catch (const std::bad_alloc&) {
        dropIndex(pool);  // a partial index would miss texts; the next add rebuilds it whole
    }
}

// Must run while the entry still has its offset and bytes, from which the hash is computed again.
// Only the pair with this key goes, since other strings may share the hash.
void indexRemove(LMStringPool* pool, const LMStringPoolEntry& entry, uint32_t key) {
    if (!pool->index) return;
    auto [first, last] = pool->index->keys.equal_range(hashOf(dataBytes(pool) + entry.offset, entry.length));
    for (auto it = first; it != last; ++it) {
        if (it->second == key) {
            pool->index->keys.erase(it);
            return;
        }
    }
}

uint32_t findEqual(LMStringPool* pool, const uint8_t* bytes, int32_t length) {
    if (!pool->entries || !pool->data) return 0;
    ReadAccess access(pool);
    if (LMStringPoolIndex* index = indexOf(pool)) {
        auto [first, last] = index->keys.equal_range(hashOf(bytes, length));
        for (auto it = first; it != last; ++it) {
            const LMStringPoolEntry& entry = entryTable(pool)[it->second - 1];
            if (isLive(entry) && entry.length == length &&
                std::memcmp(dataBytes(pool) + entry.offset, bytes, size_t(length)) == 0)
                return it->second;
        }
        // An index is always whole, so a miss in it is final and needs no scan.
        return 0;
    }
    const LMStringPoolEntry* entries = entryTable(pool);
    const uint8_t* data = dataBytes(pool);
    // The slow way, when no index could be made, from the last entry down. Reading bytes[0] needs
    // a length of at least 1, which LMStringPoolAddBytes ensures.
    for (int32_t i = pool->entryCount; i >= 1; --i) {
        const LMStringPoolEntry& entry = entries[i - 1];
        if (!isLive(entry) || entry.length != length) continue;
        const uint8_t* stored = data + entry.offset;
        if (stored[0] == bytes[0] && std::memcmp(stored, bytes, size_t(length)) == 0) return uint32_t(i);
    }
    return 0;
}

// bytes must not point into this pool's own block: compaction or growth can replace the block
// before the copy is made. The loop runs at most twice, because a successful growEntryTable leaves
// a free entry.
OSStatus storeBytes(LMStringPool* pool, const uint8_t* bytes, int32_t length, uint32_t* key) {
    for (;;) {
        // Comes before the look at the free list, because compaction may put released entries on
        // it and spare a growth of the table.
        compactIfWasteful(pool);
        if (pool->freeHead != 0) {
            int32_t index = pool->freeHead;
            LMStringPoolEntry* entries = entryTable(pool);
            pool->freeHead = entries[index - 1].length;
            if (pool->freeBytes < length) {
                int32_t used = usedBytes(pool);
                // An empty pool storing 100 bytes grows by the step, 512. With 3000 used, a step
                // of 1024 and too little room, 1.1 times the used bytes wins and the block grows
                // by 3300.
                int32_t grownBy = std::max({pool->growthStep, length, 1, int32_t(1.1f * float(used))});
                OSStatus status = LMHandleGrow(&pool->data, grownBy);
                if (status != kLMNoErr) {
                    // Puts the entry back at the head of the free list. Its offset still marks it
                    // as free, so the pool is as it was before the attempt.
                    entries[index - 1].length = pool->freeHead;
                    pool->freeHead = index;
                    return status;
                }
                if (pool->growthStep < kGrowthStepLimit) pool->growthStep *= 2;
                pool->freeBytes += grownBy;
            }
            int32_t used = usedBytes(pool);
            std::memcpy(dataBytes(pool) + used, bytes, size_t(length));
            pool->freeBytes -= length;
            entries = entryTable(pool);
            entries[index - 1] = {used, length};
            if (isCounted(pool)) {
                countTable(pool)[index - 1] += 1;
                indexAdd(pool, bytes, length, uint32_t(index));
            }
            *key = uint32_t(index);
            return kLMNoErr;
        }
        OSStatus status = growEntryTable(pool);
        if (status != kLMNoErr) return status;
    }
}

}  // namespace

// Allocates nothing; the blocks come with the first add. The record is overwritten without a look
// at its contents, so a pool in use must be disposed first or its blocks leak.
OSStatus LMStringPoolInitRecord(LMStringPool* pool, uint32_t options) {
    if (!pool) return kLMParamErr;
    std::memset(pool, 0, sizeof *pool);
    pool->tag = kLMStringPoolTag;
    pool->options = options;
    pool->growthStep = kInitialGrowthStep;
    return kLMNoErr;
}

// Does not look at the access count: pointers obtained from the pool end here even if an access is
// open.
OSStatus LMStringPoolDispose(LMStringPool* pool) {
    if (!isValid(pool)) return kLMParamErr;
    LMHandleDispose(pool->entries);
    LMHandleDispose(pool->counts);
    LMHandleDispose(pool->data);
    dropIndex(pool);
    std::memset(pool, 0, sizeof *pool);
    return kLMNoErr;
}

OSStatus LMStringPoolBeginAccess(LMStringPool* pool) {
    if (!isValid(pool)) return kLMParamErr;
    ++pool->accessCount;
    return kLMNoErr;
}

// Accesses nest, so each successful begin needs its own end. An end too many is an error and
// leaves the count at 0.
OSStatus LMStringPoolEndAccess(LMStringPool* pool) {
    if (!isValid(pool) || pool->accessCount == 0) return kLMParamErr;
    --pool->accessCount;
    return kLMNoErr;
}

// Another holder for the same key; the bytes are untouched. Key 0, the empty text, has no holders
// and succeeds.
OSStatus LMStringPoolRetain(LMStringPool* pool, uint32_t key) {
    if (!isValid(pool) || !isCounted(pool)) return kLMParamErr;
    if (key == 0) return kLMNoErr;
    if (pool->accessCount > 0 || int64_t(key) > pool->entryCount) return kLMParamErr;
    countTable(pool)[key - 1] += 1;
    return kLMNoErr;
}

OSStatus LMStringPoolRelease(LMStringPool* pool, uint32_t key) {
    if (!isValid(pool) || pool->accessCount > 0) return kLMParamErr;
    if (key == 0) return kLMNoErr;
    if (int64_t(key) > pool->entryCount) return kLMParamErr;
    LMStringPoolEntry& entry = entryTable(pool)[key - 1];
    if (!isLive(entry)) return kLMParamErr;  // a second release must not count the bytes twice
    if (isCounted(pool)) {
        int32_t& holders = countTable(pool)[key - 1];
        int32_t before = holders;
        holders = before > 0 ? before - 1 : 0;
        // Only the step from 1 to 0 goes on to let the entry go: 2 holders become 1 and the text
        // stays. In a pool without counts the first release is the last.
        if (before != 1) return kLMNoErr;
    }
    // Before offset is overwritten below, since the index finds the pair by hashing the entry's
    // bytes.
    if (isCounted(pool)) indexRemove(pool, entry, key);
    // The block does not shrink here; the bytes are only counted, for compactIfWasteful to weigh
    // at the next store.
    pool->wastedBytes += entry.length;
    entry.offset = kLMStringPoolReleasedEntry;
    return kLMNoErr;
}

OSStatus LMStringPoolAddBytes(LMStringPool* pool, const void* bytes, int32_t length, uint32_t* key) {
    if (key) *key = 0;
    if (!isValid(pool) || pool->accessCount > 0 || !key || length < 0) return kLMParamErr;
    // The empty string takes no entry: it is key 0 in every pool.
    if (length == 0) return kLMNoErr;
    if (!bytes) return kLMParamErr;
    auto* in = static_cast<const uint8_t*>(bytes);
    // A counted pool answers the existing key with one more holder. Otherwise each add stores its
    // own copy, so releasing one key cannot affect an equal text under another.
    if (isCounted(pool)) {
        if (uint32_t found = findEqual(pool, in, length)) {
            countTable(pool)[found - 1] += 1;
            *key = found;
            return kLMNoErr;
        }
    }
    return storeBytes(pool, in, length, key);
}

OSStatus LMStringPoolAddUStr(LMStringPool* pool, const UniChar* ustr, uint32_t* key) {
    if (key) *key = 0;
    if (!isValid(pool) || pool->accessCount > 0 || !key) return kLMParamErr;
    if (!ustr) return kLMNoErr;
    if (ustr[0] > 255) return kLMParamErr;
    // The first unit is the length in units: 3 means 6 bytes starting at ustr + 1.
    return LMStringPoolAddBytes(pool, ustr + 1, int32_t(ustr[0]) * 2, key);
}

// The old text is released before the new one is added, so a failed add leaves key 0 and no text.
// Replacing a text held once by an equal one can change its key; held twice, the count goes 2, 1,
// 2 and the key stays. The new bytes must not come from this pool.
OSStatus LMStringPoolReplaceBytes(LMStringPool* pool, const void* bytes, int32_t length, uint32_t* key) {
    if (!isValid(pool) || pool->accessCount > 0 || !key) return kLMParamErr;
    OSStatus status = LMStringPoolRelease(pool, *key);
    *key = 0;
    if (status != kLMNoErr) return status;
    return LMStringPoolAddBytes(pool, bytes, length, key);
}

OSStatus LMStringPoolReplaceUStr(LMStringPool* pool, const UniChar* ustr, uint32_t* key) {
    if (!isValid(pool) || pool->accessCount > 0 || !key) return kLMParamErr;
    // A text that is too long still costs the old one: it is released and the key set to 0 before
    // the error is returned.
    if (ustr && ustr[0] > 255) {
        (void)LMStringPoolRelease(pool, *key);
        *key = 0;
        return kLMParamErr;
    }
    return LMStringPoolReplaceBytes(pool, ustr ? ustr + 1 : nullptr, ustr ? int32_t(ustr[0]) * 2 : 0, key);
}

OSStatus LMStringPoolReplaceUniCString(LMStringPool* pool, const UniChar* text, uint32_t* key) {
    int64_t length = text ? LMUniCStrLength(text) : 0;
    // Keeps the byte count within int32_t. This refusal comes before the release, so here the old
    // text and key stay.
    if (length > INT32_MAX / 2) return kLMParamErr;
    return LMStringPoolReplaceBytes(pool, text, int32_t(length * 2), key);
}

OSStatus LMStringPoolReplacePFString(LMStringPool* pool, const pf::Value& string, uint32_t encoding, uint32_t* key) {
    if (!isValid(pool) || pool->accessCount > 0 || !key) return kLMParamErr;
    int64_t characters = string.isNull() ? 0 : LMPFStringGetLength(string);
    if (characters == 0) return LMStringPoolReplaceBytes(pool, nullptr, 0, key);
    // Leaves room for the multiplications below, up to 3 bytes per character.
    if (characters > INT32_MAX / 4) return kLMParamErr;
    if (encoding == kLMTextEncodingUnicode) {
        std::vector<UniChar> units;
        try {
            units.resize(size_t(characters));
        } catch (const std::bad_alloc&) {
            return kLMMemFullErr;
        }
        LMPFStringGetCharacters(string, {0, characters}, units.data());
        return LMStringPoolReplaceBytes(pool, units.data(), int32_t(characters * 2), key);
    }
    // UTF-8 needs at most 3 bytes for one 16-bit unit; a surrogate pair takes 4 bytes for its two
    // units.
    int64_t size = encoding == kLMTextEncodingUTF8 ? characters * 3
                                                   : LMPFStringGetMaximumSizeForEncoding(characters, encoding);
    if (size <= 0 || size > INT32_MAX) return kLMParamErr;
    auto* buffer = static_cast<uint8_t*>(LMMemAlloc(size_t(size)));
    if (!buffer) return kLMMemFullErr;
    int64_t used = 0;
    (void)LMPFStringGetBytes(string, {0, characters}, encoding, '?', buffer, size, &used);
    // Stores the bytes actually written, not the worst-case size. The pool makes its own copy, so
    // the buffer can be freed right after.
    OSStatus status = LMStringPoolReplaceBytes(pool, buffer, int32_t(used), key);
    LMMemFree(buffer);
    return status;
}

// Gives a pointer into the block without asking for an access. It holds only until the block is
// replaced or disposed, so callers that go on using it should keep an access open, as the copying
// functions below do.
OSStatus LMStringPoolPeekBytes(LMStringPool* pool, uint32_t key, const uint8_t** bytes, int32_t* length) {
    if (bytes) *bytes = nullptr;
    if (length) *length = 0;
    if (!isValid(pool) || !bytes || !length) return kLMParamErr;
    if (key == 0) return kLMNoErr;
    LMStringPoolEntry entry;
    if (OSStatus status = liveEntry(pool, key, &entry)) return status;
    *bytes = dataBytes(pool) + entry.offset;
    *length = entry.length;
    return kLMNoErr;
}

OSStatus LMStringPoolGetBytesPtr(LMStringPool* pool, uint32_t key, const uint8_t** bytes, int32_t* length) {
    // The strict form for callers outside: no open access, no pointer. An invalid pool passes this
    // test and is refused by LMStringPoolPeekBytes.
    if (isValid(pool) && pool->accessCount <= 0) {
        if (bytes) *bytes = nullptr;
        if (length) *length = 0;
        return kLMParamErr;
    }
    return LMStringPoolPeekBytes(pool, key, bytes, length);
}

OSStatus LMStringPoolCopyBytes(LMStringPool* pool, uint32_t key, void* buffer, int32_t* copied, int32_t maximum) {
    if (copied) *copied = 0;
    if (!isValid(pool)) return kLMParamErr;
    ReadAccess access(pool);
    const uint8_t* bytes;
    int32_t length;
    OSStatus status = LMStringPoolPeekBytes(pool, key, &bytes, &length);
    if (status != kLMNoErr) return status;
    int32_t n = std::min(length, std::max(maximum, 0));
    if (buffer && n > 0) std::memcpy(buffer, bytes, size_t(n));
    // Without a buffer the full length is reported, so a caller can size one first. For 20 stored
    // bytes and a maximum of 8, a buffer gets 8 and copied says 8; a null buffer gives 20.
    if (copied) *copied = buffer ? n : length;
    return kLMNoErr;
}

OSStatus LMStringPoolGetUStr(LMStringPool* pool, uint32_t key, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    if (!isValid(pool)) return kLMParamErr;
    if (key == 0) return kLMNoErr;
    int32_t copied = 0;
    // 510 bytes are 255 units, which with the length unit fill a 256-unit buffer. A longer text is
    // cut without an error.
    OSStatus status = LMStringPoolCopyBytes(pool, key, ustr + 1, &copied, 510);
    ustr[0] = status == kLMNoErr ? UniChar(copied / 2) : 0;
    return status;
}

// The caller owns the result, which comes from LMMemAlloc. Key 0 succeeds with a null text,
// whereas LMStringPoolCopyCString allocates an empty string for it.
OSStatus LMStringPoolCopyUniCString(LMStringPool* pool, uint32_t key, UniChar** text) {
    if (!text) return kLMParamErr;
    *text = nullptr;
    if (!isValid(pool)) return kLMParamErr;
    if (key == 0) return kLMNoErr;
    ReadAccess access(pool);
    const uint8_t* bytes;
    int32_t length;
    if (OSStatus status = LMStringPoolPeekBytes(pool, key, &bytes, &length)) return status;
    auto* out = static_cast<uint8_t*>(LMMemAlloc(size_t(length) + 2));
    if (!out) return kLMMemFullErr;
    std::memcpy(out, bytes, size_t(length));
    // Two zero bytes, because the terminator is a whole 16-bit unit.
    out[length] = out[length + 1] = 0;
    *text = reinterpret_cast<UniChar*>(out);
    return kLMNoErr;
}

// The bytes are copied as stored, with no conversion, so the text has whatever encoding it was
// added in.
OSStatus LMStringPoolCopyCString(LMStringPool* pool, uint32_t key, char** text) {
    if (!text) return kLMParamErr;
    *text = nullptr;
    if (!isValid(pool)) return kLMParamErr;
    ReadAccess access(pool);
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (OSStatus status = LMStringPoolPeekBytes(pool, key, &bytes, &length)) return status;
    auto* out = static_cast<char*>(LMMemAlloc(size_t(length) + 1));
    if (!out) return kLMMemFullErr;
    if (length) std::memcpy(out, bytes, size_t(length));
    out[length] = 0;
    *text = out;
    return kLMNoErr;
}

pf::Value LMStringPoolCopyPFString(LMStringPool* pool, uint32_t key, uint32_t encoding) {
    if (!isValid(pool)) return {};
    // Key 0 is a valid empty text and gives an empty string; an invalid pool or a key with no live
    // entry gives a default Value instead.
    if (key == 0) return pf::Value("");
    ReadAccess access(pool);
    const uint8_t* bytes;
    int32_t length;
    if (LMStringPoolPeekBytes(pool, key, &bytes, &length) != kLMNoErr) return {};
    if (encoding == kLMTextEncodingUnicode)
        return LMPFStringCreateWithCharacters(reinterpret_cast<const UniChar*>(bytes), length / 2);
    return LMPFStringCreateWithBytes(bytes, length, encoding, false);
}

OSStatus LMStringPoolCopyEntry(LMStringPool* source, uint32_t key, LMStringPool* destination, uint32_t* newKey) {
    if (newKey) *newKey = 0;
    if (!isValid(source) || !isValid(destination) || !newKey) return kLMParamErr;
    if (key == 0) return kLMNoErr;
    uint8_t local[512];
    int32_t length = 0;
    // The first call only learns the length, the second copies. The bytes leave the source before
    // the add, which may replace the block when both pools are the same.
    if (OSStatus status = LMStringPoolCopyBytes(source, key, nullptr, &length, 0)) return status;
    // 512 bytes hold any text of up to 255 units, so only longer entries need an allocation.
    uint8_t* buffer = length <= int32_t(sizeof local) ? local : static_cast<uint8_t*>(LMMemAlloc(size_t(length)));
    if (!buffer) return kLMMemFullErr;
    OSStatus status = LMStringPoolCopyBytes(source, key, buffer, &length, length);
    if (status == kLMNoErr) status = LMStringPoolAddBytes(destination, buffer, length, newKey);
    if (buffer != local) LMMemFree(buffer);
    return status;
}

// 0 is also the answer for a pool without counts and for a key out of range, so it does not prove
// that a text is gone.
int32_t LMStringPoolHolderCount(const LMStringPool* pool, uint32_t key) {
    if (!isValid(pool) || !isCounted(pool) || key == 0 || int64_t(key) > pool->entryCount || !pool->counts) return 0;
    return countTable(pool)[key - 1];
}
