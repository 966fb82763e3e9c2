/*
 * Manages string-pool keys held by index entries, with 0 meaning no text. References are counted
 * per pool, so each retain must be matched by a release on the same database and pool. Comparison
 * goes through LMIndexKeyText, which keeps a pool open while its characters are in use.
 */
#include "mediacore/library/LMIndexKeys.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMStrCompare.h"

namespace {

LMStringPool* poolOf(LMDatabase* database, int index) { return &database->stringPools[index]; }

}  // namespace

void LMIndexRetainKey(LMDatabase* database, int pool, uint32_t key) {
    if (key) (void)LMStringPoolRetain(poolOf(database, pool), key);
}

void LMIndexReleaseKey(LMDatabase* database, int pool, uint32_t key) {
    if (key && !(database->flags & kLMDatabaseDisposing)) (void)LMStringPoolRelease(poolOf(database, pool), key);
}

void LMIndexMoveKey(LMDatabase* database, int pool, uint32_t* slot, uint32_t key) {
    LMIndexRetainKey(database, pool, key);
    LMIndexReleaseKey(database, pool, *slot);
    *slot = key;
}

uint32_t LMIndexImportKey(LMDatabase* into, int intoPool, LMDatabase* from, int fromPool, uint32_t key) {
    if (!key) return 0;
    if (into == from && intoPool == fromPool) {
        LMIndexRetainKey(into, intoPool, key);
        return key;
    }
    uint32_t copied = 0;
    // A failed copy gives 0, which the caller can store like any other absent key.
    if (LMStringPoolCopyEntry(poolOf(from, fromPool), key, poolOf(into, intoPool), &copied) != kLMNoErr) return 0;
    return copied;
}

bool LMIndexKeysMatch(LMDatabase* a, int poolA, uint32_t keyA, LMDatabase* b, int poolB, uint32_t keyB, uint32_t flags) {
    // Identical keys match here before the zero test, so two zero keys of one pool match.
    if (a == b && poolA == poolB && keyA == keyB) return true;
    if (!keyA || !keyB) return false;
    LMIndexKeyText x(a, poolA, keyA);
    LMIndexKeyText y(b, poolB, keyB);
    return LMUniEqual(x.characters(), x.count(), y.characters(), y.count(), flags);
}

LMIndexKeyText::LMIndexKeyText(LMDatabase* database, int pool, uint32_t key) : pool_(poolOf(database, pool)) {
    if (!key || LMStringPoolBeginAccess(pool_) != kLMNoErr) return;
    // Set only once the access has begun, so the destructor ends just what was started, even when
    // the key lookup below fails.
    open_ = true;
    if (LMStringPoolGetBytesPtr(pool_, key, &bytes_, &length_) != kLMNoErr) {
        bytes_ = nullptr;
        length_ = 0;
    }
}

LMIndexKeyText::~LMIndexKeyText() {
    if (open_) (void)LMStringPoolEndAccess(pool_);
}
