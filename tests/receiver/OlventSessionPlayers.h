/*
 * Stands in for the media players and the speaker route that a receiver session deals with, so
 * that a test can drive them and read back what they were told. A test moves a double's state
 * either through setStateWithError, which posts GXMPStateChanged, or by writing the public fields,
 * which posts nothing. SessionPlayers registers the player classes with a scoped manager and then
 * gets instances back from that manager, so the code under test and the test share the same
 * objects.
 */
#pragma once

#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "receiver/VQMelviraPlayer.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"

#include <string>
#include <vector>

namespace olventagenttest {

// The streamed-audio player: what the agent tells it, and a state the test moves.
class StreamedAudioPlayer final : public VQMelviraPlayer {
public:
    // The call is recorded before the state changes, so an observer of GXMPStateChanged already
    // finds "started" in calls.
    void started() override {
        calls.push_back("started");
        setStateWithError(kGXMediaPlayerStateLoading, nullptr);
    }
    void stopped() override {
        calls.push_back("stopped");
        // A paused player stays paused and posts nothing; only the recorded call shows that it was
        // told to stop.
        if (state != kGXMediaPlayerStatePaused) setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
    void updateMetaData(const pf::Value& metadata) override {
        calls.push_back("metadata " + metadata["title"].stringValue());
    }
    void updateProgressDuration(double elapsed, double duration) override {
        // One decimal each: 10 and 187 are recorded as "progress 10.0 of 187.0".
        calls.push_back(pf::format("progress %.1f of %.1f", elapsed, duration));
    }
    // Takes any state and posts even when it equals the current one. The error argument is never
    // filled in.
    bool setStateWithError(int32_t s, pf::Ref<pf::Error>*) override {
        state = s;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
        return true;
    }
    int32_t playerState() const override { return state; }
    void setPlayerSpecificOptions(const pf::Value& o) override { options = o; }

    std::vector<std::string> calls;
    int32_t state = kGXMediaPlayerStateStopped;
    pf::Value options;
};

// A player of the box's own whose options the test reads: music of the library, a slideshow, a
// movie.
template <typename Tag> class OptionsPlayer final : public ScriptedPlayer {
public:
    // Static, because these answers belong to the class and are available before an instance
    // exists; the Tag supplies them.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return Tag::types(); }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return Tag::video; }
    bool stopsActiveAudioPlayer() const override { return Tag::stopsAudio; }
    void setPlayerSpecificOptions(const pf::Value& o) override { options = o; }
    pf::Value options;
};
struct SongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool video = false, stopsAudio = true;
};
struct PhotoTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::photo()}; }
    static constexpr bool video = true, stopsAudio = false;
};
struct MovieTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::movie()}; }
    static constexpr bool video = true, stopsAudio = true;
};
using SongPlayer = OptionsPlayer<SongTag>;
using SlideshowPlayer = OptionsPlayer<PhotoTag>;
using MoviePlayer = OptionsPlayer<MovieTag>;

// The speaker route manager with alternate speakers chosen or not.
class Speakers final : public KRXMelviraManagerInterface {
public:
    Speakers() { setShared(this); }
    // Clears the shared manager instead of restoring an earlier one, so two Speakers should not
    // overlap in time.
    ~Speakers() override { setShared(nullptr); }
    // One flag drives all three answers: with alternates true they are true, true and false.
    bool isActivelyUsingAlternateSpeakers() const override { return alternates; }
    bool areAlternateSpeakersSelected() const override { return alternates; }
    bool speakerIsDefaultRoute(const pf::Value&) const override { return !alternates; }
    void disableSelectedRoute() override { ++disables; }

    bool alternates = false;
    int disables = 0;
};

// The players a session meets, registered with the manager for the scope's lifetime; the
// streamed-audio player only when asked for.
class SessionPlayers {
public:
    SessionPlayers() {
        scope.manager->registerPlayerClass<SongPlayer>();
        scope.manager->registerPlayerClass<SlideshowPlayer>();
        scope.manager->registerPlayerClass<MoviePlayer>();
    }
    void registerStreamedAudio() { scope.manager->registerPlayerClass<StreamedAudioPlayer>(); }
    // Null when the manager's audio player is not a StreamedAudioPlayer, as before
    // registerStreamedAudio().
    StreamedAudioPlayer* streamed() const {
        return dynamic_cast<StreamedAudioPlayer*>(scope.manager->melviraAudioPlayer().get());
    }

    // The manager's player for an item of `type`, set to `state` without telling anyone.
    template <typename P> pf::Ref<P> playing(pf::Ref<GXMediaType> type, bool video = false,
                                             int32_t state = kGXMediaPlayerStatePlaying) {
        auto item = pf::make<PlayableAsset>(std::move(type));
        // Set before the manager is asked for a player, so the item is complete when it chooses
        // one.
        item->video = video;
        auto player = pf::dynamicCast<P>(scope.manager->playerForMediaAsset(item, nullptr));
        // Null when the manager's choice for this item is not a P.
        if (!player) return nullptr;
        // Written straight into the fields, past setStateWithError, so no GXMPStateChanged goes
        // out.
        player->item = item;
        player->list = {item};
        player->state = state;
        return player;
    }

    ManagerScope scope;
};

}  // namespace olventagenttest
