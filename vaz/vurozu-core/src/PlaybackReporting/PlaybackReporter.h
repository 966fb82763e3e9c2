#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaPipelineReporter.h"
#include "vaz/vurozu-core/src/MediaControl/IUserPlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"
#include "vaz/vurozu-core/src/Streaming/AseUrl.h"
#include "vaz/vurozu-core/src/Streaming/IStreamingReporter.h"
#include "vaz/vurozu-core/src/Streaming/ITransportReporter.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace duzuraz::ase {
class Manifest;
}
namespace duzuraz::zado {
class CdnEntity;
}

namespace duzuraz::DURAdiroz::Log {

// One TCP connection of the streaming engine, as the download records name it.
class TransportData {
public:
    TransportData(const std::string& name, const std::string& address, int64_t connectTime)
        : mName(name), mAddress(address), mConnectTime(connectTime) {}

    const std::string& name() const { return mName; }
    const std::string& address() const { return mAddress; }
    int64_t connectTime() const { return mConnectTime; }

private:
    std::string mName;
    std::string mAddress;
    int64_t mConnectTime;
};

// Follows one playback and decides which playback records go out, when, and with which values:
// one "startplay" when playback first moves, "intrplay"/"resumeplay" around each stall or seek,
// "repos", stream and CDN switches, downloads, play/pause changes and one "endplay".
//
// The player, request, event and close threads call it at once: one mutex guards the state for
// each call, and the records a call makes are sent, in the order made, after the mutex is
// released. No sink ever runs under it, so a sink may call the reporter; records of calls that
// overlap a send go out after the ones being sent, by the thread already sending them.
// Stall rules run on the monotonic clock, so a wall clock set back raises nothing.
class PlaybackReporter : public mediacontrol::IMediaPipelineReporter,
                         public ase::IStreamingReporter,
                         public ase::ITransportReporter,
                         public mediacontrol::IUserPlaybackReporter {
public:
    using CdnList = std::vector<std::shared_ptr<zado::CdnEntity>>;

    // Does not report the play request: its owner calls userPlay once.
    PlaybackReporter(unsigned movieId, bool stallNotificationIntrplay);
    ~PlaybackReporter() override;
    PlaybackReporter(const PlaybackReporter&) = delete;
    PlaybackReporter& operator=(const PlaybackReporter&) = delete;

    void setManifest(const std::shared_ptr<const ase::Manifest>& manifest);
    void setCdns(const std::shared_ptr<const CdnList>& cdns);
    // How long the playback authorization took, in milliseconds.
    void setAuthenticationTime(uint64_t milliseconds);
    // From now on only failed downloads are reported.
    void disableDlreqLogging();
    void networkSelection(const std::string& nettype, const std::string& netspec, const std::string& mcc,
                          const std::string& mnc, const std::string& carrier);
    void setCachehit(bool cachehit);
    // Play time on the current CDN of the current audio or video downloadable.
    void addCdnPlayDuration(unsigned milliseconds, bool audio);

    void playbackStateChange(const ase::AseTimeStamp& position, PlaybackState state) override;
    void playbackStarted() override;
    void playbackFailure(int code, const std::string& message) override;
    void displaySelected(DisplayMode mode) override;
    void playbackStreamChange(int streamIndex, const ase::AseTimeStamp& position) override;
    void playbackReposition(const ase::AseTimeStamp& position, bool restart) override;
    void updatePlaybackPts(const ase::AseTimeStamp& position, bool unused, bool noStallCheck) override;
    void playbackStopped(DZErrors code, const ase::AseTimeStamp& position) override;

    void openCompleted(unsigned& value) override;
    void bufferingStarted(const ase::AseTimeStamp& position, bool stall) override;
    void bufferingComplete(uint64_t value, unsigned second, unsigned third) override;
    void bufferingStatus(unsigned first, unsigned second) override;
    void streamingFailure(int trackIndex, int streamIndex, int error, int httpStatus,
                          const std::string& message) override;
    void streamSelected(int trackIndex, int streamIndex, const ase::AseTimeStamp& position, unsigned bandwidth,
                        unsigned unused) override;
    void updateStreamingPts(int trackIndex, const ase::AseTimeStamp& position) override;
    void updateBufferLevel(unsigned audioBytes, unsigned videoBytes) override;
    void domainSelected(const std::string& cdnId, unsigned rtt, unsigned bandwidth, const std::string& cdnBandwidthData,
                        const std::string& testReason, const std::string& selectionReason,
                        unsigned fastSelectionThreshold, int ipVersion) override;

    void tcpConnect(int tcpId, const std::string& name, const std::string& address, int connectTime) override;
    void tcpDisconnect(int tcpId, int reason) override;
    void downloadRecord(const ase::HttpAttempt& attempt) override;
    void aggregateTrace(const ase::BwEntry& entry) override;

    void userPlay(const ase::AseTimeStamp& position) override;
    void userPause() override;
    void userUnpause() override;
    void userStop(StopReason reason) override;

    virtual void dravikInstrumentation(int64_t cdns, int64_t bldp, int64_t play);
    // Whether play has started ("startplay" sent): buffering before it is the start's, not a
    // rebuffer.
    bool hasLoggedPlayStart();

    // The bandwidth samples kept between flushes, whatever the report window says.
    static constexpr size_t kMaxBandwidthEntries = 10000;

private:
    struct StreamFacts {
        uint32_t bitrate = 0;
        int mediaType = -1;
    };
    struct FoundStream {
        int mediaType = -1;
        std::string dlid;
        uint32_t bitrate = 0;
    };

    // Runs `work` under the state mutex, then sends what is due unless another call already is.
    template <typename Work>
    void locked(Work&& work);
    void defer(std::function<void()> send) { mDue.push_back(std::move(send)); }
    void deferError(std::string text);

    // All below run under the state mutex.
    uint64_t soffms(uint64_t now) const;
    uint64_t videoBufferAhead() const;
    uint64_t audioBufferAhead() const;
    std::string netType() const;
    std::string networkErrorText(int error);
    bool lookupStream(int trackIndex, int streamIndex, FoundStream& found);
    std::shared_ptr<const TransportData> getTransportData(int tcpId);
    void started();
    void stopped(DZErrors code, const ase::AseTimeStamp& position);
    void reposition(const ase::AseTimeStamp& position, bool restart);
    void interruptAt(const ase::AseTimeStamp& position);
    void resumeIfInterrupted();
    void logStartResumePlay();
    void logIntrPlay();
    void logEndPlay();
    void logReport(bool force);

    std::mutex mMutex;
    // Records made and not yet sent, and whether a thread is sending them (both under mMutex).
    std::vector<std::function<void()>> mDue;
    bool mSending = false;

    PlaybackState mPlaybackState = 1;
    uint32_t mMovieId;
    std::shared_ptr<const ase::Manifest> mManifest;
    std::string mCdnInfo;
    bool mDlreqLogging = true;
    ase::AseTimeStamp mStartPosition;
    ase::AseTimeStamp mStopPosition;
    uint64_t mAuthenticationTime = 0;
    int mVideoTrackIndex = 0;
    uint32_t mVideoBitrate = 0;
    uint32_t mAudioBitrate = 0;
    int mIpVersion = -1;
    uint32_t mRenderedBitrate = 0;
    std::string mRenderedDlid;
    std::string mVideoDlid;
    std::string mAudioDlid;
    std::string mBrokenDlid;
    // Monotonic milliseconds of the last position or state event.
    uint64_t mLastEventTime = 0;
    bool mInterrupted = true;
    bool mRepositionPending = true;
    ase::AseTimeStamp mPosition;
    ase::AseTimeStamp mAudioStreamingPosition;
    ase::AseTimeStamp mVideoStreamingPosition;
    uint32_t mVideoBufferBytes = 0;
    uint32_t mAudioBufferBytes = 0;
    uint64_t mBufferingStartTime = 0;
    uint64_t mBufferingValue = 0;
    uint64_t mBufferingDuration = 0;
    uint64_t mLastReportTime = 0;
    uint32_t mPrimaryCdnId = 0;
    int mCdnId = -1;
    std::string mCdnName;
    int mErrorCode = 0;
    int mStopCode = 0;
    int mZadoError = -1;
    int64_t mHttpStatus = 0;
    std::string mErrorMessage;
    uint64_t mPlayStartTime = 0;
    uint64_t mResumeReferenceTime = 0;
    uint64_t mSessionStartTime = 0;
    bool mStartplaySent = false;
    std::map<int, std::map<std::string, uint32_t>> mCdnPlayDurations;
    std::map<std::string, StreamFacts> mStreamInfo;
    std::map<int, std::shared_ptr<const TransportData>> mTransports;
    std::deque<ase::BwEntry> mBandwidthTrace;
    std::map<ase::AseUrl, int> mUrlConnections;
    int64_t mDravikCdns = 0;
    int64_t mDravikBldp = 0;
    int64_t mDravikPlay = 0;
    bool mStallNotificationIntrplay;
    bool mCachehit = false;
};

}  // namespace duzuraz::DURAdiroz::Log
