/*
 * Stands in for the media player and the player manager, so that tests can drive code that plays
 * media and then read what it did. The manager registers itself as the shared one while it lives
 * and hands out a single player, made on the first request to play a list. Setters write plain
 * public fields and getters read them back, so a test can prepare a value, run the code and
 * compare. Nothing plays and no time passes by itself.
 */
#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"

#include <string>
#include <vector>

namespace shtest {

// A player that keeps what it is told: state, shuffle, repeat, volume, position, and counts of
// the item moves.
class DACPPlayer final : public GXMediaPlayer {
public:
    int32_t playerState() const override { return state; }
    // Logs the state before taking it over and reports success with the error left untouched, so a
    // refused change can't be played through here.
    bool setStateWithError(int32_t next, pf::Ref<pf::Error>*) override {
        states.push_back(next);
        state = next;
        return true;
    }
    pf::IRef<GXMediaAsset> media() const override { return item; }
    double duration() const override { return length; }
    double elapsedTime() const override { return elapsed; }
    // With seekable false the new time is dropped without a sign, and elapsed keeps its old value.
    void setElapsedTime(double time) override {
        if (seekable) elapsed = time;
    }
    bool supportsMultipleTrickSpeeds() const override { return trickSpeeds; }
    bool shufflePlayback() const override { return shuffle; }
    void setShufflePlayback(bool on) override { shuffle = on; }
    bool supportsShufflePlayback() const override { return true; }
    int32_t repeatMode() const override { return repeat; }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    bool supportsRepeatModes() const override { return true; }
    float volume() const override { return level; }
    void setVolume(float value) override { level = value; }
    // The comma expression counts the call and yields true; item and list stay as they were.
    bool nextMedia() override { return ++nexts, true; }
    bool previousMedia() override { return ++previouses, true; }
    void resetToBeginning() override { ++restarts; }
    AssetList trackList() const override { return list; }
    // The list is rebuilt, not extended: with item X, the assets {A, B} give {X, A, B}, whatever
    // it held before.
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& assets) override {
        list = {item};
        list.insert(list.end(), assets.begin(), assets.end());
        ++appends;
    }
    // The index is logged even when it is out of range. Of three assets, 2 picks the last, while 3
    // or -1 clears item and still returns true.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        playedIndexes.push_back(index);
        item = index >= 0 && index < int64_t(assets.size()) ? assets[size_t(index)] : nullptr;
        return true;
    }

    int32_t state = 0;
    std::vector<int32_t> states;
    pf::IRef<GXMediaAsset> item;
    double length = 200, elapsed = 0;
    bool seekable = true, trickSpeeds = true, shuffle = false;
    int32_t repeat = 0;
    float level = 0.25f;
    int nexts = 0, previouses = 0, restarts = 0, appends = 0;
    AssetList list;
    std::vector<int64_t> playedIndexes;

private:
    ~DACPPlayer() override = default;
};

// The player manager as the Tapdeck manager sees it: its active player is the double's.
class DACPPlayerManager final : public GXMediaPlayerManagerInterface {
public:
    // The object has to outlive the code that asks for the shared manager, and only one should
    // live at a time, since destroying either passes null.
    DACPPlayerManager() { setShared(this); }
    ~DACPPlayerManager() { setShared(nullptr); }
    pf::Ref<GXMediaPlayer> activePlayer() override { return player; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    // The double's player takes the list (a new player when there is none).
    pf::Ref<GXMediaPlayer> playerForMediaAssetAtIndexInTrackList(int64_t index,
                                                                 const std::vector<pf::IRef<GXMediaAsset>>& list,
                                                                 pf::Ref<pf::Error>*) override {
        if (!player) player = pf::make<DACPPlayer>();
        startIndexes.push_back(index);
        player->list = list;
        // An index of -1 starts with the first entry, while startIndexes keeps the -1 for the test
        // to see. Other indexes have to lie within the list.
        player->item = list.empty() ? nullptr : list[size_t(index < 0 ? 0 : index)];
        return player;
    }
    pf::Ref<DACPPlayer> player;
    std::vector<int64_t> startIndexes;  // -1: left to the manager
};

}  // namespace shtest
