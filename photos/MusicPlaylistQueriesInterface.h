#pragma once

#include "platform/base/Object.h"

#include <atomic>

class KRXDataCollection;
class KRXDataQuery;

// What the slideshow asks of the music feature: a new items query for one playlist's songs,
// built the way the music library builds it for that playlist's kind. The music feature installs
// its own with setShared(); while none is installed a playlist's songs cannot be asked for (the
// whole library's can, without this).
class MusicPlaylistQueriesInterface {
public:
    virtual ~MusicPlaylistQueriesInterface() = default;
    // A new query the caller fills in and submits; null when the playlist's songs cannot be had.
    virtual pf::Ref<KRXDataQuery> newItemsQueryForPlaylist(const pf::Ref<KRXDataCollection>& playlist) = 0;

    // Not owned.
    static MusicPlaylistQueriesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicPlaylistQueriesInterface* queries) {
        sharedSlot().store(queries, std::memory_order_release);
    }

private:
    static std::atomic<MusicPlaylistQueriesInterface*>& sharedSlot() {
        static std::atomic<MusicPlaylistQueriesInterface*> slot{nullptr};
        return slot;
    }
};
