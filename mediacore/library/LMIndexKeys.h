#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMDatabase;
struct LMStringPool;

// Pool keys as the album and artist entries hold them: references taken and dropped in the
// database's pools, texts read under an access, and keys taken over from another database.

void LMIndexRetainKey(LMDatabase* database, int pool, uint32_t key);
// Nothing while the database is being disposed: its pools go as a whole.
void LMIndexReleaseKey(LMDatabase* database, int pool, uint32_t key);
// Takes a reference on the new key before dropping the old one, which may be the same.
void LMIndexMoveKey(LMDatabase* database, int pool, uint32_t* slot, uint32_t key);
// The text of `from`'s key as a key of `into`'s pool, with one reference for the caller: a
// second holder in the same pool, a copy between databases; 0 when it cannot be copied.
uint32_t LMIndexImportKey(LMDatabase* into, int intoPool, LMDatabase* from, int fromPool, uint32_t key);
// Two texts under the runtime's compare flags; equal keys of one pool need no reading, and a
// missing text equals nothing.
bool LMIndexKeysMatch(LMDatabase* a, int poolA, uint32_t keyA, LMDatabase* b, int poolB, uint32_t keyB, uint32_t flags);

// Holds a pool's access while the characters of one key are read.
class LMIndexKeyText {
public:
    LMIndexKeyText(LMDatabase* database, int pool, uint32_t key);
    ~LMIndexKeyText();
    LMIndexKeyText(const LMIndexKeyText&) = delete;
    LMIndexKeyText& operator=(const LMIndexKeyText&) = delete;
    const UniChar* characters() const { return reinterpret_cast<const UniChar*>(bytes_); }
    int64_t count() const { return length_ / 2; }
    const uint8_t* bytes() const { return bytes_; }
    int32_t byteLength() const { return length_; }

private:
    LMStringPool* pool_;
    bool open_ = false;
    const uint8_t* bytes_ = nullptr;
    int32_t length_ = 0;
};

// Marks the indexes' own work. Reading a track while sorting or matching can record a change
// of it (its media kind is worked out on first use); the indexes ignore such changes while
// they walk their own lists, and the reading that caused them already saw the new value.
class LMIndexWork {
public:
    LMIndexWork() { ++depth_; }
    ~LMIndexWork() { --depth_; }
    LMIndexWork(const LMIndexWork&) = delete;
    LMIndexWork& operator=(const LMIndexWork&) = delete;
    static bool underway() { return depth_ > 0; }

private:
    static inline int depth_ = 0;  // main library context only
};
