/*
 * Puts one test object behind three shared player interfaces and keeps what is passed through
 * them. The test sets the active player and the track list to steer the answers, lets the screens
 * act, then reads the recorded fields. Calls with nothing to record are accepted and do nothing.
 */
#pragma once

// The player manager as the music screens reach it, recording what they ask: the player playing
// now, the players made for lists of items, what was presented, the idle times set and the
// objects whose context menu was asked for or chosen from.

#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "music/MusicPlayersInterface.h"
#include "platform/services/KRXDataItem.h"
#include "ui/lists/GXNullProvider.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <vector>

namespace musictest {

// A player that keeps what the music lists set on it.
struct MusicPlayer final : ScriptedPlayer {
    void setShufflePlayback(bool on) override { shuffle = on; }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    bool shuffle = false;
    // Stays -1 until setRepeatMode is called, so a mode of 0 can be told from no call.
    int32_t repeat = -1;
};

// Registered from construction to destruction, so it has to outlive the screens that reach it
// through the shared interfaces. Two alive at once would disturb each other: the later one takes
// over, and the end of either clears all three registrations.
struct Players final : GXMediaPlayerManagerInterface, MusicPlayersInterface, KRXPlayQueuePlayersInterface {
    Players() {
        GXMediaPlayerManagerInterface::setShared(this);
        MusicPlayersInterface::setShared(this);
        KRXPlayQueuePlayersInterface::setShared(this);
    }
    ~Players() override {
        GXMediaPlayerManagerInterface::setShared(nullptr);
        MusicPlayersInterface::setShared(nullptr);
        KRXPlayQueuePlayersInterface::setShared(nullptr);
    }
    // Null until the test sets a player; activeAudioPlayer gives the same one.
    pf::Ref<GXMediaPlayer> activePlayer() override { return active; }
    pf::Ref<GXMediaPlayer> activeAudioPlayer() override { return active; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>& item, const pf::Value&) override { presentedItems.push_back(item); }

    // Never fails and leaves the error argument untouched. Each call makes a fresh player and
    // overwrites the items, index and player of the call before.
    pf::Ref<GXMediaPlayer> playerForItems(int64_t index, const std::vector<pf::Ref<KRXDataItem>>& items,
                                          pf::Ref<pf::Error>*) override {
        played = items;
        startIndex = index;
        made = pf::make<MusicPlayer>();
        return made;
    }
    void presentPlayer(const pf::Ref<GXMediaPlayer>& player) override { presented.push_back(player); }
    void setAutoPresentTimeout(double seconds) override { timeouts.push_back(seconds); }
    // Differs from the -1 that MusicPlayer starts with, so a mode copied to the new player shows
    // up in its repeat field.
    int64_t musicRepeatMode() override { return 2; }
    pf::IRef<GXProvider> contextMenuProviderForItem(const pf::Ref<KRXDataObject>& object, bool,
                                                    std::function<void(const pf::Value&)>) override {
        menuObjects.push_back(object);
        return pf::IRef<GXProvider>(GXNullProvider::sharedInstance());
    }
    void handleContextMenuSelection(const pf::Ref<KRXDataObject>& object, const pf::Value&, const pf::Value&) override {
        chosenObjects.push_back(object);
    }

    pf::IRef<KRXPlayQueueTrackList> activeTrackList() override {
        // The interface reference pairs the owning reference with the interface pointer of the
        // same object; with no list set, the answer is null.
        return list ? pf::IRef<KRXPlayQueueTrackList>(pf::Ref<pf::Object>(list), list.get()) : nullptr;
    }
    void playAssets(const KRXPlayQueueTrackList::MediaList&) override {}
    void refreshLookaheadItem() override {}
    void nextMedia() override {}

    pf::Ref<ScriptedPlayer> active;
    pf::Ref<HNAVPlaylist> list;
    std::vector<pf::Ref<KRXDataItem>> played;
    // Also 0 before any call, so check that made is set before relying on it.
    int64_t startIndex = 0;
    pf::Ref<MusicPlayer> made;
    std::vector<pf::Ref<GXMediaPlayer>> presented;
    std::vector<pf::Ref<KRXDataItem>> presentedItems;
    std::vector<double> timeouts;
    std::vector<pf::Ref<KRXDataObject>> menuObjects, chosenObjects;
};

}  // namespace musictest
