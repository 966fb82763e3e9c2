/*
 * Makes and frees counted handles whose kind decides what they own: an album, an artist, two
 * buffers or a section with a nested handle. The last release runs clear, which lets go of the
 * shared object first and then of what the kind owns, before the handle's own memory is freed. The
 * tag and the valid word guard the release, so a null or unmarked handle is ignored.
 */
#include "mediacore/library/LMTrackRef.h"

#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMArtist.h"
#include "mediacore/runtime/LMMemory.h"

#include <new>

namespace {

bool isValid(const LMTrackRef* reference) {
    return reference && reference->tag == kLMTrackRefTag && reference->valid != 0;
}

void releaseShared(LMTrackRef* reference) {
    LMTrackRefShared* shared = reference->shared;
    reference->shared = nullptr;
    if (!shared) return;
    if (shared->holders.fetch_sub(1, std::memory_order_seq_cst) == 1) {
        // A late holder that counts again finds the object plainly dead.
        shared->holders.store(-1000000000);
        if (shared->destroy) shared->destroy(shared);
    }
}

void clear(LMTrackRef* reference) {
    releaseShared(reference);
    switch (reference->kind) {
    case LMFourCC("albm"):
        LMAlbumRelease(static_cast<LMAlbum*>(reference->group));
        reference->group = nullptr;
        break;
    case LMFourCC("arts"):
        LMArtistRelease(static_cast<LMArtist*>(reference->group));
        reference->group = nullptr;
        break;
    case LMFourCC("fild"):
        for (void*& buffer : reference->buffers) {
            LMMemFree(buffer);
            buffer = nullptr;
        }
        break;
    case LMFourCC("sect"):
        // The nested reference lies inside the section's memory, so its holdings are cleared in
        // place first; it has no allocation of its own to free.
        if (auto* section = static_cast<LMTrackRefSection*>(reference->group)) {
            clear(&section->nested);
            LMMemFree(section);
        }
        reference->group = nullptr;
        break;
    default:
        break;
    }
    reference->ownerWord = 0;
}

}  // namespace

LMTrackRef* LMTrackRefCreate(LMFourCharCode kind, void* group, LMTrackRefShared* shared) {
    void* memory = LMMemAllocClear(sizeof(LMTrackRef));
    if (!memory) return nullptr;
    auto* reference = new (memory) LMTrackRef();
    reference->tag = kLMTrackRefTag;
    reference->holders.store(1);
    reference->valid = 1;
    reference->kind = kind;
    reference->group = group;
    // The shared object's count is not raised here: the handle takes over a hold the caller
    // already has, and releaseShared gives it back.
    reference->shared = shared;
    return reference;
}

void LMTrackRefRelease(LMTrackRef* reference) {
    if (!isValid(reference)) return;
    if (reference->holders.fetch_sub(1, std::memory_order_seq_cst) != 1) return;
    if (reference->ownerWord != 0 || !isValid(reference)) return;
    clear(reference);
    reference->tag = 0;
    reference->~LMTrackRef();
    LMMemFree(reference);
}
