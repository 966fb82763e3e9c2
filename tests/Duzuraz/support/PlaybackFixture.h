#pragma once

#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/DuzurazServices.h"
#include "tests/Duzuraz/support/AccountServiceFixture.h"
#include "tests/vaz/support/RecordingMediaControl.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IStreamingNotifiee.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraztest {

// The library's side of the open: whether it is registered, and each open it is given.
class RecordingCore final : public DuzurazPlaybackCore {
public:
    struct Open {
        uint32_t titleId = 0;
        int32_t trackerId = 0;
        pf::Value params;
    };
    bool isRegistered() override { return registered; }
    void open(uint32_t titleId, int32_t trackerId, const pf::Value& params) override {
        std::lock_guard guard(mLock);
        mOpens.push_back({titleId, trackerId, params});
        mChanged.notify_all();
    }
    bool waitForOpens(size_t count) {
        std::unique_lock guard(mLock);
        return mChanged.wait_for(guard, std::chrono::seconds(30), [&] { return mOpens.size() >= count; });
    }
    std::vector<Open> opens() {
        std::lock_guard guard(mLock);
        return mOpens;
    }
    void command(const std::string& name, int32_t ms) override { note(name + " " + std::to_string(ms)); }
    void close() override { note("close"); }
    void prefetch(const pf::Value& args) override { note("prefetch " + args.description()); }
    // Every command, close and prefetch, with the inner control's calls, in order.
    void note(const std::string& call) {
        std::lock_guard guard(mLock);
        mCalls.push_back(call);
    }
    std::vector<std::string> takeCalls() {
        std::lock_guard guard(mLock);
        return std::exchange(mCalls, {});
    }
    std::atomic<bool> registered{true};

private:
    std::vector<std::string> mCalls;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<Open> mOpens;
};

// A title's header downloads with a manifest of two audio tracks (streams 70001042 at 64 kbps,
// 70001043 at 96) and video streams 70001045 at 1750 kbps and 70001046 at 3000 (track 2).
inline std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> titleDownloader() {
    auto manifest = std::make_shared<duzuraz::ase::Manifest>();
    auto addTrack = [&](int mediaType, std::vector<std::pair<int64_t, int32_t>> streams) {
        auto track = std::make_shared<duzuraz::ase::ManifestTrack>(manifest);
        track->setMediaType(mediaType);
        for (const auto& [id, kbps] : streams) {
            auto stream = std::make_shared<duzuraz::ase::ManifestStream>(track);
            stream->setStreamKey((mediaType == 0 ? "24585 " : "12 ") + std::to_string(id));
            stream->setNominalBitrate(kbps);
            track->getStreams().push_back(stream);
        }
        manifest->getTracks().push_back(track);
    };
    addTrack(0, {{70001042, 64}});
    addTrack(0, {{70001043, 96}});
    addTrack(1, {{70001045, 1750}, {70001046, 3000}});
    auto downloader = std::make_shared<duzuraz::mediacontrol::MovieHeaderDownloader>(1, UINT64_MAX);
    downloader->manifest = manifest;
    return downloader;
}

// The engine behind the media control: the streaming notifiee's calls and the open's abort go to
// the core's record.
class RecordingInnerControl final : public vaztest::RecordingMediaControl,
                                    public duzuraz::mediacontrol::IStreamingNotifiee {
public:
    explicit RecordingInnerControl(std::shared_ptr<RecordingCore> core) : mCore(std::move(core)) {}
    void abortOpen() override { mCore->note("abortOpen"); }
    duzuraz::DZErrors selectAudioTrack(uint32_t index) override {
        mCore->note("selectAudioTrack " + std::to_string(index));
        return duzuraz::DZErr_OK;
    }
    std::vector<std::string> getSubtitlesForLanguage(const std::string&, bool& allowsOff) const override {
        allowsOff = offered.allowsOff;
        return offered.languages;
    }
    int32_t getSubtitleIndex(const std::string& audio, const std::string& name, const std::string& tag, bool forced,
                             bool sdh) const override {
        mCore->note("getSubtitleIndex " + audio + " " + name + " " + tag + (forced ? " forced" : "") + (sdh ? " sdh" : ""));
        return offered.subtitleIndex;
    }
    duzuraz::DZErrors selectSubtitleTrack(int32_t index, bool onDevice, const std::string& selection) override {
        mCore->note("selectSubtitleTrack " + std::to_string(index) + (onDevice ? " device" : "") + " '" + selection + "'");
        return offered.subtitleResult;
    }
    void updatePts(uint32_t ms, bool flag) override {
        mCore->note("updatePts " + std::to_string(ms) + (flag ? " stalled" : ""));
    }
    void streamSelected(int track, int stream) override {
        mCore->note("streamSelected " + std::to_string(track) + " " + std::to_string(stream));
    }
    void bufferingComplete(unsigned ms, double kbps) override {
        mCore->note("bufferingComplete " + std::to_string(ms) + " " + std::to_string(kbps));
    }
    void speedTestComplete() override {}
    void audioTrackSwitchComplete() override {}
    void startplayFailure(duzuraz::DZErrors code, const std::string& message) override {
        mCore->note("startplayFailure " + std::to_string(static_cast<uint32_t>(code)) + " " + message);
    }
    void streamingFailure(duzuraz::DZErrors, const std::string&) override {}
    void buffering(uint32_t ms, bool flag) override {
        mCore->note("buffering " + std::to_string(ms) + (flag ? " stall" : ""));
    }
    void subtitlesLoaded() override {}
    void subtitlesLoadedFailure(duzuraz::DZErrors) override {}
    void networkSelection(const std::string& json) override { mCore->note("networkSelection " + json); }
    void aggregateTrace(const duzuraz::ase::BwEntry& entry) override {
        mCore->note("aggregateTrace " + std::to_string(entry.samples.size()));
    }

    // What the engine offers: set before the calls that read it.
    struct Offered {
        std::vector<std::string> languages;
        bool allowsOff = false;
        int32_t subtitleIndex = -1;
        duzuraz::DZErrors subtitleResult = duzuraz::DZErr_OK;
    } offered;

private:
    std::shared_ptr<RecordingCore> mCore;
};

// The media control the bridge hands over, with its engine.
class RecordingOuterControl final : public vaztest::RecordingMediaControl {
public:
    explicit RecordingOuterControl(std::shared_ptr<RecordingInnerControl> inner) : mInner(std::move(inner)) {}
    IMediaControl* getInternalMediaControl() override { return mInner.get(); }

private:
    std::shared_ptr<RecordingInnerControl> mInner;
};

// A started facade with its services, the manager idle and opening into a recording core.
class PlaybackOpen : public AccountServiceFixture {
protected:
    PlaybackOpen() {
        DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
        playback->resetForTesting();
        playback->setCoreForTesting(core);
        setAssistiveAudio(false);
    }
    ~PlaybackOpen() override {
        playback->setMediaControl(nullptr);
        facade->applyBuiltinConfig(pf::make<BuiltinConfig>());
        playback->resetForTesting();
        duzuraz::config::SystemDataRegistry::instance().reset();
    }

    void setAssistiveAudio(bool on) {
        pf::Ref<BuiltinConfig> config = pf::make<BuiltinConfig>();
        ASSERT_TRUE(config->setValueForKey(pf::Value(on ? "true" : "false"), "supportAssistiveAudio"));
        facade->applyBuiltinConfig(config);
    }
    // Opens through the facade and waits until the open reached the core or was refused.
    void openTitle(const std::string& url, const pf::Value& params = pf::Value::dictionary()) {
        const size_t opens = core->opens().size();
        const size_t failures = count(DuzurazDidFailMediaOpenNotification);
        facade->mediaOpenParams(url, params);
        ASSERT_TRUE(runUntil([&] {
            return core->opens().size() > opens || count(DuzurazDidFailMediaOpenNotification) > failures;
        }));
    }
    size_t count(const std::string& name) {
        size_t n = 0;
        for (const Posted& entry : posted()) n += entry.name == name;
        return n;
    }
    pf::Ref<pf::Error> lastFailure() {
        pf::Ref<pf::Error> error;
        for (const Posted& entry : posted())
            if (entry.name == DuzurazDidFailMediaOpenNotification) error = errorOf(entry);
        return error;
    }
    // An open accepted and waiting for the library's outcome.
    void openRunning(const pf::Value& params = pf::Value::dictionary()) {
        openTitle("zide:///play?movieid=7", params);
        ASSERT_EQ(playback->state(), 1);
    }
    void openComplete(const pf::Value& details = pf::Value::dictionary({{"url", "dzhls://127.0.0.1/m.m3u8"}})) {
        playback->mediaOpenComplete(details);
        drainMainLoop();
    }

    // The manager idle again with the same core.
    void resetPlayback() {
        playback->resetForTesting();
        playback->setCoreForTesting(core);
    }
    // The recording media control and its engine, handed to the manager.
    void installMediaControl() {
        inner = std::make_shared<RecordingInnerControl>(core);
        outer = std::make_shared<RecordingOuterControl>(inner);
        playback->setMediaControl(outer);
    }

    pf::Ref<DuzurazPlaybackManager> playback = DuzurazPlaybackManager::sharedInstance();
    std::shared_ptr<RecordingCore> core = std::make_shared<RecordingCore>();
    std::shared_ptr<RecordingInnerControl> inner;
    std::shared_ptr<RecordingOuterControl> outer;
};

}  // namespace duzuraztest
