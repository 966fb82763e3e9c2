#pragma once

#include "platform/media/MediaLoadContext.h"
#include "platform/media/MediaPipeline.h"

#include <functional>
#include <string>
#include <vector>

namespace vtest {

// A player item's engine that plays nothing: the test says what happens and when, on the
// clock in place (a manual clock makes it exact). Its position moves with that clock at the
// rate the player set.
class FakeMediaPipeline final : public pf::MediaPipeline {
public:
    // Puts fakes in place for every item made while the returned guard lives.
    class Install {
    public:
        Install();
        ~Install();
        Install(const Install&) = delete;
        Install& operator=(const Install&) = delete;
        // Every fake made so far, oldest first.
        const std::vector<pf::Ref<FakeMediaPipeline>>& made() const;
    };

    explicit FakeMediaPipeline(pf::MediaPipelineClient* client);

    // Events, told to the item at once.
    void becomeReady(pf::MediaTime duration, std::vector<pf::MediaTrackInfo> tracks = {}, bool seekable = true);
    void fail(pf::Ref<pf::Error> error);
    void reachEnd();
    void buffer(int percent);
    // The stream carries an ID3 tag at `time` (seconds into the item), found now: it becomes
    // the item's timed metadata when the position reaches it.
    void carryTimedMetadata(double time, const std::string& id3Tag);
    void setDroppedVideoFrames(int64_t count) { _dropped = count; }
    // The item hears that loadContext() noted loads (transfers, playlists) the test put there.
    void loadsChanged();
    // `event` runs `seconds` from now on the clock in place.
    void after(double seconds, std::function<void(FakeMediaPipeline&)> event);

    bool isPrepared() const { return _prepared; }
    bool isDetached() const { return !_client; }
    double rate() const { return _rate; }
    float volume() const { return _volume; }
    bool isMuted() const { return _muted; }
    // Finishes the seek under way.
    void finishSeek();

    void detach() override;
    void prepare() override { _prepared = true; }
    void setRate(double rate) override;
    pf::MediaTime currentTime() const override;
    void seekToTime(pf::MediaTime time, pf::MediaTime, pf::MediaTime) override;
    void setVolume(float volume) override { _volume = volume; }
    void setMuted(bool muted) override { _muted = muted; }
    int64_t droppedVideoFrames() const override { return _dropped; }
    pf::Ref<pf::MediaLoadContext> loadContext() const override { return _loads; }

private:
    ~FakeMediaPipeline() override;
    double now() const;

    pf::MediaPipelineClient* _client;
    bool _prepared = false;
    double _rate = 0;
    double _position = 0;
    double _since = 0;
    float _volume = 1;
    bool _muted = false;
    bool _seeking = false;
    int64_t _dropped = -1;
    pf::Ref<pf::MediaLoadContext> _loads;  // carries the scripted tags to the item
};

}  // namespace vtest
