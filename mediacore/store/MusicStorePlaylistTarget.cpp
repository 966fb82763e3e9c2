/*
 * Makes, fills and frees the command target of a playlist. A target must pass through
 * MusicStorePlaylistTargetInit() before a playlist can be set, which
 * MusicStorePlaylistTargetCreate() sees to.
 */
#include "mediacore/store/MusicStorePlaylistTarget.h"

#include "mediacore/library/LMPlaylist.h"

#include <cstring>
#include <new>

void MusicStorePlaylistTargetInit(MusicStorePlaylistTarget* target) {
    if (!target) return;
    target->state = 1;
    std::memset(target->reference, 0, sizeof target->reference);
    target->commands = pf::Value();
}

OSStatus MusicStorePlaylistTargetSetPlaylist(MusicStorePlaylistTarget* target, LMPlaylist* playlist) {
    // A null target and one not initialised get the same status.
    if (!target || target->state != 1) return kLMMemFullErr;
    // Starts as zeros, which is what a null playlist leaves in the target.
    LMPlaylistRef reference{};
    if (playlist) LMPlaylistGetRef(playlist, &reference);
    static_assert(sizeof reference.words == sizeof target->reference);
    std::memcpy(target->reference, reference.words, sizeof target->reference);
    // Setting a playlist again replaces the array, so commands queued before are dropped.
    target->commands = pf::Value::array();
    return kLMNoErr;
}

MusicStorePlaylistTarget* MusicStorePlaylistTargetCreate() {
    auto* target = new (std::nothrow) MusicStorePlaylistTarget();
    // Init ignores null, so a failed allocation passes through and is returned as null.
    MusicStorePlaylistTargetInit(target);
    return target;
}

void MusicStorePlaylistTargetDestroy(MusicStorePlaylistTarget* target) { delete target; }
