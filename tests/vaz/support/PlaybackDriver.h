#pragma once

#include "vaz/vurozu-core/src/Base/Ticks.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"
#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"
#include "vaz/vurozu-core/src/ZADO/ZadoHeartbeatManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vaztest {

// One playback of a title as the media control reports it: the registered playdata persistor
// is fed and one heartbeat manager runs from the start of playback to its close. Positions are
// in milliseconds; the driver keeps the position, and each `play` moves it on.
class PlaybackDriver {
public:
    PlaybackDriver(std::shared_ptr<duzuraz::zado::IZadoHandler> handler, uint32_t movieId,
                   std::string videoId = "video", std::string audioId = "audio")
        : mHandler(std::move(handler)), mMovieId(movieId), mVideoId(std::move(videoId)), mAudioId(std::move(audioId)) {}
    ~PlaybackDriver() { close(); }
    PlaybackDriver(const PlaybackDriver&) = delete;
    PlaybackDriver& operator=(const PlaybackDriver&) = delete;

    // Loading the title: waiting reports get a try first.
    void load() {
        if (auto persistor = persistor_()) persistor->retrySend();
    }
    // Playback of the authorized title begins: its report starts, then its heartbeats, whose
    // first resume (the end of the first buffering) sends nothing.
    void begin(uint64_t startMs = 0) {
        mPositionMs = startMs;
        if (auto persistor = persistor_()) persistor->start(mMovieId, ms(startMs));
        mHeartbeats = std::make_unique<duzuraz::zado::ZadoHeartbeatManager>(mHandler);
        mHeartbeats->start(true);
    }
    // `playedMs` more of the video and the audio stream; the position moves on as far.
    void play(uint64_t playedMs) {
        mPositionMs += playedMs;
        auto persistor = persistor_();
        if (!persistor) return;
        persistor->update(duzuraz::mediacontrol::IMediaControl::VIDEO, mVideoId, ms(playedMs), ms(mPositionMs));
        persistor->update(duzuraz::mediacontrol::IMediaControl::AUDIO, mAudioId, ms(playedMs), ms(mPositionMs));
    }
    // Pause, stop and rebuffering.
    void suspend() {
        if (mHeartbeats) mHeartbeats->notifySuspend();
    }
    // Unpause and the end of buffering.
    void resume() {
        if (mHeartbeats) mHeartbeats->notifyResume(mPositionMs);
    }
    // Playback goes on under a new report, the ended one sent through `handler`.
    void transition(std::shared_ptr<duzuraz::zado::IZadoHandler> handler) {
        if (auto persistor = persistor_()) persistor->transition(std::move(handler), ms(mPositionMs));
    }
    // Playback is closed: the report ends where it stands and the heartbeats stop.
    void close() {
        if (!mHeartbeats) return;
        if (auto persistor = persistor_()) persistor->end(ms(mPositionMs));
        mHeartbeats->stop();
        mHeartbeats.reset();
    }

    uint64_t positionMs() const { return mPositionMs; }

private:
    static duzuraz::Ticks ms(uint64_t value) { return duzuraz::Ticks(true, value, duzuraz::Ticks::kUnitMilliseconds); }
    static std::shared_ptr<duzuraz::zado::IPlaydataPersistor> persistor_() {
        return duzuraz::zado::ZadoRegistry::getPlaydataPersistor();
    }

    std::shared_ptr<duzuraz::zado::IZadoHandler> mHandler;
    const uint32_t mMovieId;
    const std::string mVideoId;
    const std::string mAudioId;
    uint64_t mPositionMs = 0;
    std::unique_ptr<duzuraz::zado::ZadoHeartbeatManager> mHeartbeats;
};

}  // namespace vaztest
