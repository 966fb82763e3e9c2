/*
 * Turns pipeline, streaming, transport and user events into playback records. Handlers change the
 * shared members inside locked(), which sends the queued records once the mutex is free; the
 * private helpers expect the mutex to be held already. userPlay starts the session clock and marks
 * a reposition, the first position while playing sets the base, and a later one leads through
 * started() to the start record. After that, stalls give interruption records, recovery gives
 * resume records, and stopped() writes the end record from the play time gathered by
 * addCdnPlayDuration.
 */
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"

#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Base/SimpleJsonArraySerializer.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackLog.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/CdnEntity.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

namespace duzuraz::DURAdiroz::Log {

using ase::AseTimeStamp;
using Json = SimpleJsonArraySerializer;
using Pair = SimpleJsonArraySerializer::SimpleObj;

namespace {

// A position stalls when it stands still this long, or lags the clock by more than this.
constexpr uint64_t kStallMs = 3000;
constexpr uint64_t kDefaultReportWindowMs = 300000;

// Session, stall and delay times are all taken from this one monotonic clock, so they can be
// subtracted from each other and do not jump when the wall clock is set.
uint64_t monoNow() { return Time::mono().ms(); }

int64_t seconds(const AseTimeStamp& position) { return static_cast<int64_t>(position.getValueInSeconds()); }

// Clamped because the values are unsigned: with `now` 3000 and `then` 5000, a plain subtraction
// would wrap to an enormous delay instead of 0.
uint64_t since(uint64_t now, uint64_t then) { return now > then ? now - then : 0; }

// How far `ahead` lies beyond `position`, in milliseconds; 0 when it does not.
uint64_t aheadMs(const AseTimeStamp& ahead, const AseTimeStamp& position) {
    // Tested first so that the subtraction below only sees a position that really lies ahead.
    if (!(position < ahead)) return 0;
    AseTimeStamp difference = ahead;
    difference -= position;
    return difference.getValueInMs();
}

// Any state other than 0 counts as playing, in line with updatePlaybackPts, which ignores
// positions only in state 0.
const char* stateName(mediacontrol::IMediaPipelineReporter::PlaybackState state) {
    return state != 0 ? "Playing" : "Paused";
}

std::map<std::string, std::string> streamingParameters() {
    // Looked up afresh on each call, so nothing is cached here. Without system data the map is
    // empty and the callers fall back to their defaults.
    auto systemData = config::SystemDataRegistry::instance().get();
    return systemData ? systemData->serviceParameters("streaming") : std::map<std::string, std::string>{};
}

}  // namespace

PlaybackReporter::PlaybackReporter(unsigned movieId, bool stallNotificationIntrplay)
    : mMovieId(movieId), mStallNotificationIntrplay(stallNotificationIntrplay) {}

PlaybackReporter::~PlaybackReporter() = default;

// Runs `work` under the mutex and then sends what it queued with the mutex free, so a slow send
// does not hold up other events and a send that calls back into the reporter does not deadlock.
// mSending lets one thread send at a time, which keeps the records in the order they were queued.
template <typename Work>
void PlaybackReporter::locked(Work&& work) {
    std::unique_lock state(mMutex);
    work();
    // Whoever is sending already takes these too, in order, after its own.
    if (mSending) return;
    mSending = true;
    while (!mDue.empty()) {
        std::vector<std::function<void()>> due;
        // The batch is taken out before unlocking, so other threads can go on adding to mDue while
        // it is sent. The loop then looks again and ends only when nothing new has come in.
        due.swap(mDue);
        state.unlock();
        for (auto& send : due) send();
        state.lock();
    }
    // Cleared with the mutex held and mDue seen empty, so no record can slip in between the last
    // look and this line and be left unsent.
    mSending = false;
}

// Error lines take the same queue as the records, so the helpers can report with the mutex held.
// The text is an argument to "%s" and not the format itself, since a stream key in it could
// contain a percent sign.
void PlaybackReporter::deferError(std::string text) {
    defer([text = std::move(text)] { error(TRACE_PLAYBACK_REPORTER, "%s", text.c_str()); });
}

// ---- configuration

void PlaybackReporter::setManifest(const std::shared_ptr<const ase::Manifest>& manifest) {
    locked([&] { mManifest = manifest; });
}

// Prepares what domainSelected later puts into each CDN selection record: the list as JSON text
// and the id of the primary CDN.
void PlaybackReporter::setCdns(const std::shared_ptr<const CdnList>& cdns) {
    locked([&] {
        std::vector<std::vector<Pair>> rows;
        const zado::CdnEntity* primary = nullptr;
        if (cdns) {
            for (const auto& cdn : *cdns) {
                if (!cdn) continue;
                rows.push_back({Pair("id", std::to_string(cdn->getCdnId())), Pair("nm", cdn->getName()),
                                Pair("rk", std::to_string(cdn->getRank())),
                                Pair("wt", std::to_string(cdn->getWeight()))});
                // The lowest rank wins and a tie keeps the earlier entry, so ranks 2, 1, 1 pick
                // the second. The plain pointer is used only while `cdns` keeps the entity alive.
                if (!primary || cdn->getRank() < primary->getRank()) primary = cdn.get();
            }
        }
        mCdnInfo = Json::toJsonString(rows);
        // An empty or null list leaves the earlier primary id in place, although the JSON text has
        // been replaced.
        if (primary) mPrimaryCdnId = primary->getCdnId();
    });
}

void PlaybackReporter::setAuthenticationTime(uint64_t milliseconds) {
    locked([&] { mAuthenticationTime = milliseconds; });
}

void PlaybackReporter::disableDlreqLogging() {
    locked([&] { mDlreqLogging = false; });
}

void PlaybackReporter::networkSelection(const std::string& nettype, const std::string& netspec,
                                        const std::string& mcc, const std::string& mnc, const std::string& carrier) {
    locked([&] { defer([=] { logNetworkSel(nettype, netspec, mcc, mnc, carrier); }); });
}

void PlaybackReporter::setCachehit(bool cachehit) {
    locked([&] { mCachehit = cachehit; });
}

// Time is credited to the CDN and downloadable id current at the moment of the call. Time added
// after domainSelected or streamSelected has switched them therefore counts for the new ones.
// logEndPlay turns these sums into the end record.
void PlaybackReporter::addCdnPlayDuration(unsigned milliseconds, bool audio) {
    locked([&] {
        auto& durations = mCdnPlayDurations[mCdnId];
        durations[audio ? mAudioDlid : mVideoDlid] += milliseconds;
    });
}

// Like the authentication time and the cache-hit flag, these values go out in the start record
// only, so setting them after it has been queued has no effect on the records.
void PlaybackReporter::dravikInstrumentation(int64_t cdns, int64_t bldp, int64_t play) {
    locked([&] {
        mDravikCdns = cdns;
        mDravikBldp = bldp;
        mDravikPlay = play;
    });
}

// ---- pipeline events

void PlaybackReporter::playbackStateChange(const AseTimeStamp& position, PlaybackState state) {
    locked([&] {
        if (state == mPlaybackState) return;
        const int64_t soff = static_cast<int64_t>(soffms(monoNow()));
        const int64_t moff = seconds(position);
        const std::string newState = stateName(state), oldState = stateName(mPlaybackState);
        defer([=] { logPlaybackStateChanged(soff, moff, newState, oldState); });
        mPlaybackState = state;
        mPosition = position;
        // Restarts the stall timer, so that time spent paused is not taken for a stall once
        // playback goes on.
        mLastEventTime = monoNow();
    });
}

void PlaybackReporter::playbackStarted() {
    locked([&] { started(); });
}

// The parsed error and the code must be in the members before logStartResumePlay copies them.
// Before any start record this failure becomes the start record itself; afterwards it goes out as
// a resume record.
void PlaybackReporter::playbackFailure(int code, const std::string& message) {
    locked([&] {
        util::ManifestUtilities::parsePlaybackFailureMsg(mZadoError, mErrorMessage, message);
        mErrorCode = code;
        logStartResumePlay();
    });
}

void PlaybackReporter::displaySelected(DisplayMode) {}

void PlaybackReporter::playbackStreamChange(int streamIndex, const AseTimeStamp& position) {
    locked([&] {
        FoundStream found;
        if (!lookupStream(mVideoTrackIndex, streamIndex, found)) return;
        // The first rendered stream has nothing to be compared with, which the bitrate of 0 shows.
        // After that, both bitrate and id must differ for a record, but the new values are stored
        // in either case.
        if (mRenderedBitrate != 0 && mRenderedBitrate != found.bitrate && mRenderedDlid != found.dlid) {
            const int64_t soff = static_cast<int64_t>(soffms(monoNow())), moff = seconds(position);
            const std::string oldDlid = mRenderedDlid;
            const int64_t oldBitrate = mRenderedBitrate;
            defer([=] { logRenderStreamSwitch(soff, moff, found.dlid, oldDlid, found.bitrate, oldBitrate); });
        }
        mRenderedBitrate = found.bitrate;
        mRenderedDlid = found.dlid;
    });
}

void PlaybackReporter::playbackReposition(const AseTimeStamp& position, bool restart) {
    locked([&] { reposition(position, restart); });
}

// Positions drive the start, resume and stall records. While paused they are ignored altogether,
// so a pending reposition waits until playback runs and a position arrives.
void PlaybackReporter::updatePlaybackPts(const AseTimeStamp& position, bool, bool noStallCheck) {
    locked([&] {
        if (mPlaybackState == 0) return;
        const uint64_t now = monoNow();
        if (mRepositionPending) {
            // Before the start record there is only the initial position and no move to report.
            // The old offset has to be read here, before mPosition is overwritten.
            if (mStartplaySent) {
                const int64_t moff = seconds(position), moffold = seconds(mPosition);
                defer([=] { logReposition(moff, moffold, 0); });
            }
            mStartPosition = position;
            mPosition = position;
            mLastEventTime = now;
            // Treats the wait after a reposition as an interruption, so the next progress calls
            // started(), which writes the start record or, if that has gone out, a resume record.
            mInterrupted = true;
            mRepositionPending = false;
            return;
        }
        // In this mode bufferingStarted reports the stalls, so the time checks below are skipped
        // and the next position after an interruption ends it.
        if (mStallNotificationIntrplay) {
            resumeIfInterrupted();
            return;
        }
        // The event time stays at the last movement, so the wait adds up over calls: unmoved since
        // 10000, a call at 12999 does nothing and one at 13000 interrupts. During an interruption
        // the time moves along instead, so the same stall is not reported twice.
        if (position == mPosition) {
            if (mInterrupted)
                mLastEventTime = now;
            else if (!noStallCheck && since(now, mLastEventTime) >= kStallMs)
                interruptAt(mPosition);
            return;
        }
        // Saved before the event time is overwritten, because the lag test at the end measures
        // from the previous movement.
        const uint64_t previousEvent = mLastEventTime;
        // A step backwards only sets a new base. It does not count as progress, so an open
        // interruption stays open.
        if (position < mPosition) {
            mPosition = position;
            mLastEventTime = now;
            return;
        }
        const uint64_t advance = aheadMs(position, mPosition);
        mPosition = position;
        mLastEventTime = now;
        // The clock may run ahead of the media by up to 3000 ms. An advance of 500 ms in 4000 ms
        // gives 3500 < 4000 and interrupts; an advance of 1000 ms gives 4000 < 4000 and does not.
        if (mInterrupted)
            resumeIfInterrupted();
        else if (mStartplaySent && !noStallCheck && advance + kStallMs < since(now, previousEvent))
            interruptAt(position);
    });
}

void PlaybackReporter::playbackStopped(DZErrors code, const AseTimeStamp& position) {
    locked([&] { stopped(code, position); });
}

// ---- streaming events

void PlaybackReporter::openCompleted(unsigned&) {}

void PlaybackReporter::bufferingStarted(const AseTimeStamp& position, bool stall) {
    locked([&] {
        // Only a stall in notification mode is treated as an interruption. Other buffering just
        // marks the time from which bufferingComplete works out its duration.
        if (!(mStallNotificationIntrplay && stall)) {
            mBufferingStartTime = monoNow();
            return;
        }
        mPosition = position;
        mLastEventTime = monoNow();
        if (mInterrupted)
            resumeIfInterrupted();
        else
            interruptAt(position);
    });
}

// The end of buffering closes the measured duration and is also the end point of the start
// record's delay. The value passed in is kept as it is and goes out as `initialbt` in resume
// records.
void PlaybackReporter::bufferingComplete(uint64_t value, unsigned, unsigned) {
    locked([&] {
        const uint64_t now = monoNow();
        mBufferingValue = value;
        mBufferingDuration = since(now, mBufferingStartTime);
        mPlayStartTime = now;
    });
}

void PlaybackReporter::bufferingStatus(unsigned, unsigned) {}

void PlaybackReporter::streamingFailure(int trackIndex, int streamIndex, int error, int httpStatus,
                                        const std::string&) {
    locked([&] {
        FoundStream found;
        if (!lookupStream(trackIndex, streamIndex, found)) return;
        // The id and status stay set after recovery. They do not show in later info records,
        // because setFailureTags writes nothing at that level.
        mBrokenDlid = found.dlid;
        mErrorCode = error;
        mHttpStatus = httpStatus;
        logStartResumePlay();
    });
}

void PlaybackReporter::streamSelected(int trackIndex, int streamIndex, const AseTimeStamp& position,
                                      unsigned bandwidth, unsigned) {
    locked([&] {
        FoundStream found;
        if (!lookupStream(trackIndex, streamIndex, found) || found.bitrate == mVideoBitrate) return;
        if (found.mediaType == 0) {
            mAudioDlid = found.dlid;
            mAudioBitrate = found.bitrate;
            return;
        }
        // Type 3 is handled as video and, further down, as audio too, so its id is stored for
        // both. Remaining types change nothing.
        if (found.mediaType != 1 && found.mediaType != 3) return;
        // The first video selection has no predecessor and is only stored. Old id and bitrate are
        // copied because the lambda runs after the members have been replaced.
        if (!mVideoDlid.empty()) {
            const int64_t soff = static_cast<int64_t>(soffms(monoNow())), moff = seconds(position);
            const std::string oldDlid = mVideoDlid;
            const int64_t oldBitrate = mVideoBitrate, bw = bandwidth;
            const int64_t vAhead = static_cast<int64_t>(videoBufferAhead()), vBytes = mVideoBufferBytes;
            const int64_t aAhead = static_cast<int64_t>(audioBufferAhead()), aBytes = mAudioBufferBytes;
            defer([=] {
                logChgstrm(soff, moff, found.dlid, oldDlid, bw, found.bitrate, oldBitrate, vAhead, vBytes, aAhead,
                           aBytes);
            });
        }
        mVideoDlid = found.dlid;
        mVideoBitrate = found.bitrate;
        mVideoTrackIndex = trackIndex;
        if (found.mediaType == 3) mAudioDlid = found.dlid;
    });
}

void PlaybackReporter::updateStreamingPts(int trackIndex, const AseTimeStamp& position) {
    locked([&] {
        if (!mManifest || trackIndex < 0 || static_cast<size_t>(trackIndex) >= mManifest->getTracks().size()) return;
        const auto& track = mManifest->getTracks()[static_cast<size_t>(trackIndex)];
        if (!track) return;
        // These positions tell how far each kind has been streamed, and their distance from
        // mPosition is the buffer level in the records: streamed to 30000 ms and playing at 12000
        // ms gives 18000. Type 3 moves both.
        switch (track->getMediaType()) {
        case 0: mAudioStreamingPosition = position; break;
        case 1: mVideoStreamingPosition = position; break;
        case 3:
            mAudioStreamingPosition = position;
            mVideoStreamingPosition = position;
            break;
        default: break;
        }
    });
}

void PlaybackReporter::updateBufferLevel(unsigned audioBytes, unsigned videoBytes) {
    locked([&] {
        mAudioBufferBytes = audioBytes;
        mVideoBufferBytes = videoBytes;
    });
}

void PlaybackReporter::domainSelected(const std::string& cdnId, unsigned rtt, unsigned bandwidth,
                                      const std::string& cdnBandwidthData, const std::string& testReason,
                                      const std::string& selectionReason, unsigned fastSelectionThreshold,
                                      int ipVersion) {
    locked([&] {
        // Read before mCdnId changes, so the record can name both the old and the new CDN. Play
        // time added from here on counts for the new one.
        const int64_t oldId = mCdnId;
        const uint32_t newId = lexicalCast<uint32_t, 10>(cdnId);
        mCdnId = static_cast<int>(newId);
        mCdnName = util::ManifestUtilities::getCdnName(newId);
        mIpVersion = ipVersion;
        const std::string info = mCdnInfo;
        const int64_t primary = mPrimaryCdnId;
        defer([=] {
            logCdnSelection(info, primary, oldId, newId, rtt, bandwidth, cdnBandwidthData, testReason,
                            fastSelectionThreshold, selectionReason);
        });
    });
}

// ---- transport events

void PlaybackReporter::tcpConnect(int tcpId, const std::string& name, const std::string& address, int connectTime) {
    locked([&] {
        // The entry is not removed on disconnect, so a download record that comes after it still
        // finds the address and connect time. A connection that reuses an id replaces the old
        // data.
        mTransports[tcpId] = std::make_shared<const TransportData>(name, address, connectTime);
        logReport(true);
    });
}

void PlaybackReporter::tcpDisconnect(int, int) {
    locked([&] { logReport(true); });
}

void PlaybackReporter::aggregateTrace(const ase::BwEntry& entry) {
    locked([&] {
        mBandwidthTrace.push_back(entry);
        // Keeps the trace bounded between two reports by dropping its oldest entry.
        if (mBandwidthTrace.size() > kMaxBandwidthEntries) mBandwidthTrace.pop_front();
        logReport(false);
    });
}

void PlaybackReporter::downloadRecord(const ase::HttpAttempt& attempt) {
    locked([&] {
        // Stored first, and for redirects too: further down, a redirected download is recognised
        // by its requested URL having been fetched on another connection.
        mUrlConnections[attempt.fetched] = attempt.tcpId;
        // A redirect answer is a step on the way to a download and gets no record of its own; it
        // only leaves its connection in the map.
        if (attempt.error == 0 && attempt.httpStatus >= 300 && attempt.httpStatus <= 399) return;

        if (!attempt.requested) return deferError("Invalid ManifestUrl in HttpAttempt");
        const ase::ManifestUrl& requested = *attempt.requested;
        const uint32_t cdnId = lexicalCast<uint32_t, 10>(requested.getCdnId());
        const auto stream = requested.getStream();
        if (!stream) return deferError("Unable to get ManifestStream from ManifestUrl");
        std::string dlid;
        ContentProfile profile = CONTENT_PROFILE_NONE;
        if (!util::ManifestUtilities::parseStreamKey(dlid, profile, stream->getStreamKey()))
            return deferError(StringFormatter::sformat("Unable to parse StreamKey %s", stream->getStreamKey().c_str()));
        std::string dltype;
        switch (stream->getMimeType().getType()) {
        case ase::MimeType::TYPE_AUDIO: dltype = DLTypes::audio; break;
        case ase::MimeType::TYPE_VIDEO: dltype = DLTypes::video; break;
        case ase::MimeType::TYPE_TEXT: dltype = DLTypes::timedtext; break;
        case ase::MimeType::TYPE_MUXED: dltype = DLTypes::muxed; break;
        default:
            return deferError(StringFormatter::sformat("Invalid MimeType: %d", stream->getMimeType().getType()));
        }

        const auto milliseconds = [](const ase::AseTimeVal& later, const ase::AseTimeVal& earlier) {
            return static_cast<int64_t>(static_cast<uint64_t>(ase::AseTimeVal::elapsed(later, earlier).us()) / 1000);
        };
        const int64_t tresp = milliseconds(attempt.responseTime, attempt.requestTime);
        // Both times run from the request, so `trecv` includes the response time: a response after
        // 120 ms and an end after 900 ms give 120 and 900, not 120 and 780.
        const int64_t trecv = milliseconds(attempt.finishTime, attempt.requestTime);

        const auto known = mUrlConnections.find(requested.getUrl());
        // A requested URL with no fetch on record falls back to id 0. If no transport has that id,
        // an error line is queued in place of the record.
        const int firstId = known != mUrlConnections.end() ? known->second : 0;
        const auto first = getTransportData(firstId);
        if (!first) return deferError(StringFormatter::sformat("Not transport data for tcpId %d", firstId));
        std::string url2, ip2;
        int64_t rtt2 = -1;
        // If URL A is answered with a redirect on connection 5 and B is then fetched on connection
        // 7, A maps to 5 and the second set describes B. On one and the same connection the set
        // stays empty and `rtt2` stays -1, which logDlreq leaves out.
        if (firstId != attempt.tcpId) {
            const auto second = getTransportData(attempt.tcpId);
            if (!second) return deferError(StringFormatter::sformat("Not transport data for tcpId %d", attempt.tcpId));
            url2 = attempt.fetched.GetWithoutQuery();
            ip2 = second->address();
            rtt2 = second->connectTime();
        }

        std::string nwerr;
        if (attempt.error != 0) {
            nwerr = networkErrorText(attempt.error);
            // Some codes have no text, -17 for one; the record then says "unknownerror:-17". A
            // nonzero error therefore always has a text and always marks the download as failed.
            if (nwerr.empty()) {
                nwerr = StringFormatter::sformat("unknownerror:%d", attempt.error);
                const char* name = DZErrName::lookup(util::ManifestUtilities::convertASError(attempt.error));
                deferError(StringFormatter::sformat("Error in downloadRecord: %d %s", attempt.error, name ? name : ""));
            }
        }
        const bool failed = !nwerr.empty() || attempt.httpStatus >= 400;
        // disableDlreqLogging silences successful downloads only; failures still go out.
        if (!failed && !mDlreqLogging) return;
        std::string range = std::to_string(attempt.range.first) + "-";
        // A last byte of -1 means an open end: first 500 gives "500-", and with last 999 it gives
        // "500-999".
        if (attempt.range.last != -1) range += std::to_string(attempt.range.last);
        const std::string url1 = ase::AseUrl(requested.getUrl().str()).GetWithoutQuery();
        const std::string ip1 = first->address(), nettype = netType();
        const int64_t rtt1 = first->connectTime(), brecv = attempt.bytesReceived, status = attempt.httpStatus;
        defer([=] {
            logDlreq(failed, dltype, dlid, url1, url2, cdnId, ip1, ip2, rtt1, rtt2, range, tresp, brecv, trecv,
                     nettype, status, nwerr);
        });
    });
}

// ---- user events

void PlaybackReporter::userPlay(const AseTimeStamp& position) {
    locked([&] {
        // The session clock and the delay reference start together, so the start delay counts from
        // this moment. The position is not stored, since the start position is taken from the
        // first update that follows.
        mSessionStartTime = mResumeReferenceTime = monoNow();
        reposition(position, false);
    });
}

void PlaybackReporter::userPause() {}
void PlaybackReporter::userUnpause() {}
void PlaybackReporter::userStop(StopReason) {}

// ---- under the state mutex

uint64_t PlaybackReporter::soffms(uint64_t now) const { return since(now, mSessionStartTime); }

uint64_t PlaybackReporter::videoBufferAhead() const { return aheadMs(mVideoStreamingPosition, mPosition); }

uint64_t PlaybackReporter::audioBufferAhead() const { return aheadMs(mAudioStreamingPosition, mPosition); }

std::string PlaybackReporter::netType() const {
    auto systemData = config::SystemDataRegistry::instance().get();
    return systemData ? systemData->netType() : std::string();
}

// Gives the `nwerr` text for a network error code. The codes in the first group have none and
// return empty without a word; an unlisted code also returns empty but queues an error line, so
// that it gets noticed. Needs the mutex because of that queue.
std::string PlaybackReporter::networkErrorText(int error) {
    switch (error) {
    case 0:
    case -1:
    case -17:
    case -63:
    case -64:
    case -65: return {};
    case -4: return "badcontent";
    case -13:
    case -60: return NWErrTags::datatimeout;
    case -52: return NWErrTags::dnsfailure;
    case -53: return NWErrTags::dnstimeout;
    case -54: return NWErrTags::noroutetohost;
    case -56: return NWErrTags::connectionrefused;
    case -57: return NWErrTags::connectiontimeout;
    case -58:
    case -59: return NWErrTags::connectionreset;
    default: break;
    }
    deferError(StringFormatter::sformat("Unknown network AsError: %d", error));
    return {};
}

// Resolves a pair of indexes to the stream's id, type and bitrate. `found` is written only on
// success, and an index out of range, an empty slot or a key that cannot be parsed gives false.
bool PlaybackReporter::lookupStream(int trackIndex, int streamIndex, FoundStream& found) {
    if (!mManifest || trackIndex < 0 || streamIndex < 0) return false;
    const auto& tracks = mManifest->getTracks();
    if (static_cast<size_t>(trackIndex) >= tracks.size() || !tracks[static_cast<size_t>(trackIndex)]) return false;
    const auto& track = *tracks[static_cast<size_t>(trackIndex)];
    if (static_cast<size_t>(streamIndex) >= track.getStreams().size()) return false;
    const auto& stream = track.getStreams()[static_cast<size_t>(streamIndex)];
    if (!stream) return false;
    std::string dlid;
    ContentProfile profile = CONTENT_PROFILE_NONE;
    if (!util::ManifestUtilities::parseStreamKey(dlid, profile, stream->getStreamKey())) return false;
    found.mediaType = track.getMediaType();
    found.dlid = dlid;
    found.bitrate = static_cast<uint32_t>(stream->getNominalBitrate());
    // Remembered so that logEndPlay can label play time of this id even if the manifest has been
    // replaced by then.
    mStreamInfo[dlid] = StreamFacts{found.bitrate, found.mediaType};
    return true;
}

std::shared_ptr<const TransportData> PlaybackReporter::getTransportData(int tcpId) {
    const auto found = mTransports.find(tcpId);
    if (found != mTransports.end()) return found->second;
    deferError(StringFormatter::sformat("No transport data for tcpId %d", tcpId));
    return nullptr;
}

void PlaybackReporter::started() {
    // Cleared first, so the record goes out at info level and without failure tags.
    mErrorCode = 0;
    logStartResumePlay();
}

void PlaybackReporter::stopped(DZErrors code, const AseTimeStamp& position) {
    const bool ends = code == DZErr_EndOfStream || code == DZErr_OK;
    // Playback that ends before it got going still has a start record ahead of its end record. The
    // stop code is stored only afterwards, because logStartResumePlay resets it to DZErr_OK.
    if (ends && !mStartplaySent) logStartResumePlay();
    mStopCode = code;
    mStopPosition = position;
    // Any other code is just stored with its position and gives no record here.
    if (ends)
        logEndPlay();
    else if (code == DZErr_Rebuffer)
        logIntrPlay();
}

// Only marks the move; updatePlaybackPts deals with it when the next position arrives. Without a
// restart the delay reference stays, so the next delay keeps counting from the earlier play or
// interruption.
void PlaybackReporter::reposition(const AseTimeStamp&, bool restart) {
    mRepositionPending = true;
    if (restart) mResumeReferenceTime = monoNow();
}

// Takes the stop path with DZErr_Rebuffer, which logs the interruption and leaves the code behind
// for the `reason` of the resume record.
void PlaybackReporter::interruptAt(const AseTimeStamp& position) {
    stopped(DZErr_Rebuffer, position);
    mInterrupted = true;
}

void PlaybackReporter::resumeIfInterrupted() {
    // Makes repeated calls harmless: one interruption gives one resume record.
    if (!mInterrupted) return;
    started();
    mInterrupted = false;
}

// Writes the start record the first time and a resume record every later time, for successes and
// failures alike. All values are copied into locals, because the queued lambda runs without the
// mutex, when the members may already have changed.
void PlaybackReporter::logStartResumePlay() {
    const uint64_t now = monoNow();
    const int64_t vAhead = static_cast<int64_t>(videoBufferAhead());
    const int64_t aAhead = static_cast<int64_t>(audioBufferAhead());
    const int64_t soff = static_cast<int64_t>(soffms(now));
    LogLevel level = mErrorCode != 0 ? Error : Info;
    // Code -17 goes out as a warning. That is still not info, so the failure tags are written, but
    // `nwerr` stays empty because networkErrorText has no text for this code.
    if (mErrorCode == -17) {
        defer([] {
            info(TRACE_PLAYBACK_REPORTER, "StaleCredentials detected, setting logLevel to warn for failure log");
        });
        level = Warn;
    }
    const int64_t mid = mMovieId, vbitrate = mVideoBitrate, abitrate = mAudioBitrate, cdnid = mCdnId;
    const std::string vdlid = mVideoDlid, adlid = mAudioDlid, broken = mBrokenDlid, cdnname = mCdnName;
    const std::string nwerr = networkErrorText(mErrorCode), nettype = netType(), errormsg = mErrorMessage;
    const int zadoerr = mZadoError;
    const int64_t httperr = mHttpStatus;
    if (!mStartplaySent) {
        std::string group;
        const auto parameters = streamingParameters();
        if (const auto found = parameters.find("groupName"); found != parameters.end()) group = found->second;
        if (group.empty()) group = "control";
        // Set under the mutex before the record is sent, so a second event arriving meanwhile
        // takes the resume branch and no second start record can appear.
        mStartplaySent = true;
        // Runs from the play request to the end of buffering: 1000 and 3500 give 2500. If no
        // buffering has finished since the reference, it is 0. The same number goes out as both
        // `soffms` and `playdelay`.
        const int64_t delay = static_cast<int64_t>(since(mPlayStartTime, mResumeReferenceTime));
        const int64_t moff = seconds(mStartPosition), zadoat = static_cast<int64_t>(mAuthenticationTime);
        const int64_t cdns = mDravikCdns, bldp = mDravikBldp, play = mDravikPlay;
        const int ipversion = mIpVersion;
        const bool fastplay = mCachehit;
        defer([=] {
            logStartPlay(level, mid, delay, moff, vdlid, adlid, broken, vbitrate, abitrate, 0, 0, 0, 0, zadoat, 0, 0,
                         0, 0, delay, cdnid, cdnname, zadoerr, httperr, nwerr, group, nettype, errormsg, cdns, bldp,
                         play, ipversion, fastplay);
        });
    } else {
        const int64_t moff = seconds(mPosition), vBytes = mVideoBufferBytes, aBytes = mAudioBufferBytes;
        const int64_t initialbt = static_cast<int64_t>(mBufferingValue);
        const int64_t actualbt = static_cast<int64_t>(mBufferingDuration);
        // Counts from whichever event last set the reference: interrupted at 10000 and resumed at
        // 12000 gives 2000.
        const int64_t delay = static_cast<int64_t>(since(now, mResumeReferenceTime));
        // "repos" stands for every resume that did not follow a rebuffer stop.
        const std::string reason = mStopCode == DZErr_Rebuffer ? "rebuffer" : "repos";
        defer([=] {
            logResumePlay(level, mid, soff, moff, vdlid, adlid, broken, vbitrate, abitrate, vAhead, vBytes, aAhead,
                          aBytes, 0, initialbt, 0, actualbt, delay, cdnid, cdnname, reason, zadoerr, httperr, nwerr,
                          nettype, errormsg);
        });
    }
    // Without this reset, a resume after a later reposition would be labelled "rebuffer" again.
    mStopCode = DZErr_OK;
}

void PlaybackReporter::logIntrPlay() {
    const uint64_t now = monoNow();
    const int64_t vAhead = static_cast<int64_t>(videoBufferAhead()), vBytes = mVideoBufferBytes;
    const int64_t aAhead = static_cast<int64_t>(audioBufferAhead()), aBytes = mAudioBufferBytes;
    // From here the delay of the resume record is counted.
    mResumeReferenceTime = now;
    const int64_t soff = static_cast<int64_t>(soffms(now)), moff = seconds(mStopPosition), cdnid = mCdnId;
    const std::string vdlid = mVideoDlid;
    defer([=] { logIntrplay(soff, moff, vAhead, vBytes, aAhead, aBytes, vdlid, cdnid); });
}

void PlaybackReporter::logEndPlay() {
    // An error code that no successful start has cleared outweighs the stop code, so a failure
    // followed by a normal stop ends as "error".
    const std::string endreason = mErrorCode != 0 ? "error" : mStopCode == DZErr_EndOfStream ? "ended" : "stopped";

    // The first stream of the manifest with each downloadable id.
    std::map<std::string, std::shared_ptr<const ase::ManifestStream>> streams;
    if (mManifest) {
        for (const auto& track : mManifest->getTracks()) {
            if (!track) continue;
            for (const auto& stream : track->getStreams()) {
                std::string id;
                ContentProfile profile = CONTENT_PROFILE_NONE;
                if (stream && util::ManifestUtilities::parseStreamKey(id, profile, stream->getStreamKey()))
                    streams.emplace(id, stream);
            }
        }
    }

    uint64_t bytes = 0, videoMs = 0;
    std::vector<std::vector<Pair>> perCdn;
    for (const auto& [cdnId, durations] : mCdnPlayDurations) {
        std::vector<std::vector<Pair>> downloads;
        for (const auto& [dlid, ms] : durations) {
            // An id that the current manifest lacks adds nothing to the totals, but it still gets
            // an entry with its time in the list per CDN.
            if (const auto found = streams.find(dlid); found != streams.end()) {
                const auto& stream = found->second;
                const uint64_t bitrate = static_cast<uint32_t>(stream->getNominalBitrate());
                // An estimate from play time and nominal bitrate, in units of 1024 bits per
                // second: 10000 ms at 1000 gives 10000 * 1024000 / 8000 = 1280000 bytes. Dividing
                // by 8000 turns bits into bytes and milliseconds into seconds, and doing it last
                // avoids rounding in between.
                bytes += uint64_t{ms} * (bitrate * 1024) / 8000;
                // Only type 1 counts, so audio played alongside the video does not count the same
                // time twice.
                if (stream->getMimeType().getMediaType() == 1) videoMs += ms;
            }
            std::vector<Pair> download;
            const auto facts = mStreamInfo.find(dlid);
            // The facts come from lookupStream; an id that never passed through it has no bitrate
            // in its entry.
            if (facts != mStreamInfo.end()) download.emplace_back("bitrate", std::to_string(facts->second.bitrate));
            const char* key = facts == mStreamInfo.end()      ? ""
                              : facts->second.mediaType == 0 ? "adlid"
                              : facts->second.mediaType == 1 ? "vdlid"
                                                              : "dlid";
            download.emplace_back(key, dlid);
            download.emplace_back("tm", std::to_string(ms));
            downloads.push_back(std::move(download));
        }
        // The list of downloads has to be finished JSON text before the row that contains it can
        // be built.
        perCdn.push_back({Pair("cdnid", std::to_string(cdnId)), Pair("dls", Json::toJsonString(downloads), true)});
    }
    const std::string nettype = netType();
    const std::string cdndldist = Json::toJsonString(perCdn);
    const std::string dist = Json::toJsonString({{Pair("bytes", std::to_string(bytes))},
                                                 {Pair("etm", std::to_string(videoMs))}});
    const std::string networkdist = Json::toJsonString({{Pair("nettype", nettype), Pair("dist", dist, true)}});
    // The whole play time is put down to the internal output, and the external one is fixed at 0.
    const std::string outputdist = Json::toJsonString({{Pair("mode", "internal"), Pair("tm", std::to_string(videoMs))},
                                                       {Pair("mode", "external"), Pair("tm", "0")}});
    const bool failed = mErrorCode != 0;
    const int64_t soff = static_cast<int64_t>(soffms(monoNow())), moff = seconds(mStopPosition);
    const int64_t playMs = static_cast<int64_t>(videoMs);
    defer([=] { logEndplay(failed, soff, moff, playMs, cdndldist, endreason, nettype, networkdist, outputdist); });
}

// Checks the collected bandwidth trace for sample times that cannot be right, then empties it; it
// queues error lines but no record. Connects and disconnects force it, while new trace entries
// wait until the window, 300000 ms unless configured, has passed since the last processed trace.
void PlaybackReporter::logReport(bool force) {
    const uint64_t now = monoNow();
    if (!force) {
        uint64_t window = kDefaultReportWindowMs;
        const auto parameters = streamingParameters();
        if (const auto found = parameters.find("bwReportWindow"); found != parameters.end())
            window = lexicalCast<uint64_t, 10>(found->second);
        if (since(now, mLastReportTime) < window) return;
    }
    // An empty trace leaves the report time alone, so it does not start a new window.
    if (mBandwidthTrace.empty()) return;
    const uint64_t traceStart = mBandwidthTrace.front().startUs / 1000;
    for (const auto& entry : mBandwidthTrace) {
        const size_t count = entry.samples.size();
        uint64_t sampleStart = entry.startUs / 1000;
        for (size_t i = 0; i < count; ++i) {
            // Samples follow each other at the entry's interval, and the last one ends with the
            // entry itself: start 1000, interval 500, three samples and end 2300 give 1500, 2000
            // and 2300.
            const uint64_t end = i + 1 < count ? sampleStart + entry.intervalMs : entry.endUs / 1000;
            if (end < traceStart)
                deferError(StringFormatter::sformat(
                    "INVALID_END endMS %lld < startTimeVal %lld, i %lu tsz %lu start %lld interval %u",
                    static_cast<long long>(end), static_cast<long long>(traceStart), static_cast<unsigned long>(i),
                    static_cast<unsigned long>(count), static_cast<long long>(entry.startUs / 1000), entry.intervalMs));
            sampleStart = end;
        }
    }
    mBandwidthTrace.clear();
    mLastReportTime = now;
}

bool PlaybackReporter::hasLoggedPlayStart() {
    // A plain lock is enough, since nothing is queued here. The answer turns true when the start
    // record is queued, which can be a moment before it is sent.
    std::lock_guard guard(mMutex);
    return mStartplaySent;
}

}  // namespace duzuraz::DURAdiroz::Log
