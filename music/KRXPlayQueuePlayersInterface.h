#pragma once

#include "music/KRXPlayQueueTrackList.h"

#include <atomic>

// What the play queue asks of the players: the track list of the system player that plays now,
// playing a list from its first item, and the active player's look-ahead and skip. The player
// layer installs it with setShared() when the system player registers; while none is installed
// there is no active track list and nothing plays.
class KRXPlayQueuePlayersInterface {
public:
    virtual ~KRXPlayQueuePlayersInterface() = default;
    // The active player's track list when that player is exactly the system player; else none.
    virtual pf::IRef<KRXPlayQueueTrackList> activeTrackList() = 0;
    // Replaces whatever plays with the list, from its first item.
    virtual void playAssets(const KRXPlayQueueTrackList::MediaList& assets) = 0;
    virtual void refreshLookaheadItem() = 0;
    virtual void nextMedia() = 0;

    // Not owned.
    static KRXPlayQueuePlayersInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPlayQueuePlayersInterface* players) { sharedSlot().store(players, std::memory_order_release); }

private:
    static std::atomic<KRXPlayQueuePlayersInterface*>& sharedSlot() {
        static std::atomic<KRXPlayQueuePlayersInterface*> slot{nullptr};
        return slot;
    }
};
