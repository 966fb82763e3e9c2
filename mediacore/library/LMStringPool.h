#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"

#include <cstdint>

struct LMHandleRecord;
struct LMStringPoolIndex;

// Many short byte strings (mostly UTF-16 texts) packed in one growable block and handed out
// under 1-based 32-bit keys; key 0 is the empty text and is never stored. A counted pool stores
// an equal string once and counts its holders. Released bytes stay in the block as waste until a
// later add finds the waste large enough to compact. Pointers into the block are valid only
// between LMStringPoolBeginAccess and LMStringPoolEndAccess, and no change is accepted while an
// access is open. No lock: the owner serialises all use.
struct LMStringPool {
    uint32_t tag;  // 'strc'
    uint32_t options;  // kLMStringPoolCounted
    LMHandleRecord* entries;  // LMStringPoolEntry[entryCount]
    LMHandleRecord* counts;  // counted pools: int32_t holders per entry
    LMHandleRecord* data;  // packed bytes; its size is the capacity
    int32_t entryCount;
    int32_t freeHead;  // 1-based, 0 when empty
    int32_t freeBytes;  // unused bytes at the end of the data block
    int32_t growthStep;
    int32_t accessCount;
    int32_t wastedBytes;
    // Counted pools: live keys by the hash of their bytes, so that an add finds its equal without
    // a scan. Null until needed, or when it could not be made (the scan then serves).
    LMStringPoolIndex* index;
};

struct LMStringPoolEntry {
    int32_t offset;  // kLMStringPoolFreeEntry / kLMStringPoolReleasedEntry, else >= 0
    int32_t length;  // a free entry's next free index
};

inline constexpr uint32_t kLMStringPoolTag = LMFourCC("strc");
inline constexpr uint32_t kLMStringPoolCounted = 0x1;
inline constexpr int32_t kLMStringPoolFreeEntry = int32_t(0x80000000u);
inline constexpr int32_t kLMStringPoolReleasedEntry = int32_t(0x80000001u);

// The real initialiser; LMStringPoolInit (LMLibraryServices.h) reaches it through the services.
OSStatus LMStringPoolInitRecord(LMStringPool* pool, uint32_t options);
OSStatus LMStringPoolDispose(LMStringPool* pool);
OSStatus LMStringPoolBeginAccess(LMStringPool* pool);
OSStatus LMStringPoolEndAccess(LMStringPool* pool);
OSStatus LMStringPoolRetain(LMStringPool* pool, uint32_t key);
OSStatus LMStringPoolRelease(LMStringPool* pool, uint32_t key);
OSStatus LMStringPoolAddBytes(LMStringPool* pool, const void* bytes, int32_t length, uint32_t* key);
OSStatus LMStringPoolAddUStr(LMStringPool* pool, const UniChar* ustr, uint32_t* key);
OSStatus LMStringPoolReplaceBytes(LMStringPool* pool, const void* bytes, int32_t length, uint32_t* key);
OSStatus LMStringPoolReplaceUStr(LMStringPool* pool, const UniChar* ustr, uint32_t* key);
OSStatus LMStringPoolReplaceUniCString(LMStringPool* pool, const UniChar* text, uint32_t* key);
// `encoding` is an LMTextEncoding; UTF-16 stores the characters as they are.
OSStatus LMStringPoolReplacePFString(LMStringPool* pool, const pf::Value& string, uint32_t encoding, uint32_t* key);
// Needs an open access.
OSStatus LMStringPoolGetBytesPtr(LMStringPool* pool, uint32_t key, const uint8_t** bytes, int32_t* length);
OSStatus LMStringPoolPeekBytes(LMStringPool* pool, uint32_t key, const uint8_t** bytes, int32_t* length);
OSStatus LMStringPoolCopyBytes(LMStringPool* pool, uint32_t key, void* buffer, int32_t* copied, int32_t maximum);
OSStatus LMStringPoolGetUStr(LMStringPool* pool, uint32_t key, UniChar* ustr);
// Allocated with LMMemAlloc; the caller frees with LMMemFree.
OSStatus LMStringPoolCopyUniCString(LMStringPool* pool, uint32_t key, UniChar** text);
OSStatus LMStringPoolCopyCString(LMStringPool* pool, uint32_t key, char** text);
pf::Value LMStringPoolCopyPFString(LMStringPool* pool, uint32_t key, uint32_t encoding);
OSStatus LMStringPoolCopyEntry(LMStringPool* source, uint32_t key, LMStringPool* destination, uint32_t* newKey);
// Holders of a counted pool's key (0 for anything else), for the owner's checks.
int32_t LMStringPoolHolderCount(const LMStringPool* pool, uint32_t key);
