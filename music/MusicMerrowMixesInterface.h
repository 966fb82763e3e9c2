#pragma once

#include "music/KRXPlayQueueTrackList.h"

#include <atomic>
#include <string>

class GXMediaPlayer;
class KRXDataClient;
class KRXDataQuery;

// Merrow mixes as a remote app starts them: the mix's songs played as one endless mix, kept
// going by running its songs query again as playback nears the end of the list. The music
// screens install it with setShared(); until then a mix plays as a plain track list of the songs
// it gave and is not refilled.
class MusicMerrowMixesInterface {
public:
    virtual ~MusicMerrowMixesInterface() = default;

    // A player that took the songs as a mix under its title, the first song left to the player
    // manager; null when none took it.
    virtual pf::Ref<GXMediaPlayer> playerForMix(const KRXPlayQueueTrackList::MediaList& assets,
                                                const std::string& title) = 0;
    // Refills the mix playing now from the query's client until the player stops, the client
    // disconnects or another mix starts.
    virtual void enableSentry(const pf::Ref<KRXDataQuery>& query, const pf::Ref<KRXDataClient>& client) = 0;

    // Not owned.
    static MusicMerrowMixesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicMerrowMixesInterface* mixes) { sharedSlot().store(mixes, std::memory_order_release); }

private:
    static std::atomic<MusicMerrowMixesInterface*>& sharedSlot() {
        static std::atomic<MusicMerrowMixesInterface*> slot{nullptr};
        return slot;
    }
};
