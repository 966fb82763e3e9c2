#pragma once

#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/Streaming/IStreamingReporter.h"
#include "vaz/vurozu-core/src/ZADO/CdnEntity.h"
#include "vaz/vurozu-core/src/ZADO/IAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"

#include "tests/vaz/support/ManifestBuilder.h"

#include <condition_variable>
#include <functional>
#include <stdexcept>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vaztest {

// A header download that answers as told, keeps the titles it was asked for and leaves the
// CDN selection it was given in each record, as a real download does when it has chosen.
struct RecordingDownload : duzuraz::mediacontrol::IMovieHeaderDownload {
    bool downloadMovieHeaders(duzuraz::mediacontrol::MovieHeaderDownloader& record) override {
        std::lock_guard guard(mutex);
        asked.push_back(record.movieId);
        durations.push_back(record.movieDuration);
        record.cdnSelection = selection;
        return answer;
    }
    std::mutex mutex;
    bool answer = true;
    duzuraz::mediacontrol::CdnSelection selection;
    std::vector<uint32_t> asked;
    std::vector<int> durations;
};

// The streaming reports of a playback session; only the CDN selection is kept.
struct RecordingStreamingReporter : duzuraz::ase::IStreamingReporter {
    struct Domain {
        std::string cdnId;
        unsigned rtt, bandwidth;
        std::string data, mode, reason;
        unsigned threshold;
        int ipVersion;
        bool operator==(const Domain&) const = default;
    };

    void openCompleted(unsigned&) override {}
    void bufferingStarted(const duzuraz::ase::AseTimeStamp&, bool) override {}
    void bufferingComplete(uint64_t, unsigned, unsigned) override {}
    void bufferingStatus(unsigned, unsigned) override {}
    void streamingFailure(int, int, int, int, const std::string&) override {}
    void streamSelected(int, int, const duzuraz::ase::AseTimeStamp&, unsigned, unsigned) override {}
    void updateStreamingPts(int, const duzuraz::ase::AseTimeStamp&) override {}
    void updateBufferLevel(unsigned, unsigned) override {}
    void domainSelected(const std::string& cdnId, unsigned rtt, unsigned bandwidth, const std::string& data,
                        const std::string& mode, const std::string& reason, unsigned threshold, int ipVersion) override {
        std::lock_guard guard(mutex);
        domains.push_back({cdnId, rtt, bandwidth, data, mode, reason, threshold, ipVersion});
    }
    std::mutex mutex;
    std::vector<Domain> domains;
};

// The playback engine with a session: it keeps the cache hits it is told of and hands out the
// recording reporter (or none, when `withReporter` is clear).
struct RecordingEngine : duzuraz::mediacontrol::MediaControlInternal {
    void setCachehit(bool hit) override {
        std::lock_guard guard(mutex);
        cacheHits.push_back(hit);
    }
    duzuraz::ase::IStreamingReporter* streamingReporter() override { return withReporter ? &reporter : nullptr; }
    std::mutex mutex;
    std::vector<bool> cacheHits;
    bool withReporter = true;
    RecordingStreamingReporter reporter;
};

// A media control whose engine is the recording one; the rest answers as with nothing open.
struct TestMediaControl : duzuraz::mediacontrol::MediaControlInternal {
    duzuraz::mediacontrol::IMediaControl* getInternalMediaControl() override { return &engine; }
    RecordingEngine engine;
};

// The service's answer to a playback authorization, as the engine sees it through the
// authorization manager: a result, the title's manifest, CDNs and timed-text tracks. With `hold`
// set it starts a transaction and keeps it open until that is aborted.
class TestAuthorizationManager : public duzuraz::zado::IAuthorizationManager,
                                 private duzuraz::zado::IZado {
public:
    using DZErrors = duzuraz::DZErrors;
    template <typename T>
    using SharedList = duzuraz::zado::SharedList<T>;

    DZErrors authorize(std::shared_ptr<duzuraz::ase::Manifest>& manifest, uint32_t movieId, uint32_t,
                       const Profiles&, const Profiles&, const Profiles&,
                       const std::shared_ptr<duzuraz::zado::IZadoHandler>& handler, bool prefetch) override {
        if (!throwing.empty()) throw std::runtime_error(throwing);
        if (hold && handler) handler->startTransaction(this);
        std::unique_lock lock(mutex);
        asked.push_back(movieId);
        prefetches.push_back(prefetch);
        if (hold) {
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return aborted; });
            lock.unlock();
            if (handler) handler->stopTransaction(0, 0, "", "");
            return duzuraz::DZErr_ZADOResponseFailed;
        }
        if (result == duzuraz::DZErr_OK) {
            manifest = buildManifest(spec);
            if (adjust) adjust(*manifest);
        }
        return result;
    }
    DZErrors reauthorize(const std::shared_ptr<duzuraz::zado::IZadoHandler>&, int32_t&) override {
        return duzuraz::DZErr_OK;
    }
    void clear() override {}
    uint32_t zadoerr(uint32_t) override { return zadoError; }
    uint32_t getMovieId() override { return 0; }
    uint32_t getTrackId(uint32_t) override { return 0; }
    SharedList<duzuraz::zado::CdnEntity> getCdns(uint32_t) override {
        auto list = std::make_shared<std::vector<duzuraz::zado::CdnEntity>>();
        for (size_t i = 0; i < cdnWeights.size(); ++i)
            list->emplace_back(static_cast<uint32_t>(10 + i), "cdn" + std::to_string(i), static_cast<uint32_t>(i),
                               cdnWeights[i]);
        return list;
    }
    SharedList<duzuraz::zado::VideoTrackEntity> getVideoTracks(uint32_t) override { return {}; }
    SharedList<duzuraz::zado::AudioGroupEntity> getAudioGroups(uint32_t) override { return {}; }
    SharedList<duzuraz::zado::TimedTextTrackEntity> getTimedTextTracks(uint32_t) override {
        return std::make_shared<std::vector<duzuraz::zado::TimedTextTrackEntity>>(timedTextTracks);
    }
    SharedList<duzuraz::zado::DefaultTrackCombinationEntity> getDefaultTrackCombinations(uint32_t) override {
        return {};
    }
    SharedList<duzuraz::zado::TrickPlayEntity> getBifs(uint32_t) override { return {}; }

    // Waits until a held authorization is under way.
    bool waitUntilHolding() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return holding; });
    }
    bool wasAborted() {
        std::lock_guard lock(mutex);
        return aborted;
    }

    std::mutex mutex;
    std::condition_variable changed;
    DZErrors result = duzuraz::DZErr_OK;
    ManifestSpec spec = standardManifest();
    // Changes the built manifest further, when set.
    std::function<void(duzuraz::ase::Manifest&)> adjust;
    std::vector<uint32_t> cdnWeights;
    size_t timedTextTracks = 0;
    uint32_t zadoError = 0;
    bool hold = false;
    std::string throwing;  // thrown from the authorization when set
    bool holding = false;
    bool aborted = false;
    std::vector<uint32_t> asked;
    std::vector<bool> prefetches;

private:
    void abortTransaction() override {
        std::lock_guard lock(mutex);
        aborted = true;
        changed.notify_all();
    }
};

}  // namespace vaztest
