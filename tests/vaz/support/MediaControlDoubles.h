#pragma once

#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/Streaming/IStreamingReporter.h"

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

}  // namespace vaztest
