/*
 * Measures a movie transfer from the byte count in the cache's access log instead of receiving
 * data itself. Starting hands the URL to the cache and arms the base class's timer, whose ticks
 * reach markProgress. Each tick either records a sample or ends the test through stopConnection
 * and then downloadFinished, which reports the end to the delegate.
 */
#include "system/diagnostics/HNAVDownloadTestConnection.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFPlayerItemLog.h"

HNAVDownloadTestConnection::HNAVDownloadTestConnection(std::string urlString)
    : HNDownloadTestConnection(std::move(urlString)), _videoCacheManager(KRXVideoCacheManager::sharedInstance()) {}

HNAVDownloadTestConnection::~HNAVDownloadTestConnection() = default;

void HNAVDownloadTestConnection::startConnection() {
    markStarted();
    _url = pf::URL::URLWithString(_urlString);
    if (!_url || !isFetchable(_url)) return failToStart("not an http or https URL: " + _urlString);
    _videoCacheManager->startCachingURL(_url);
    scheduleMeasuringTimer();
}

void HNAVDownloadTestConnection::stopConnection() {
    invalidateMeasuringTimer();
    // Without a start, or after a string that did not parse, there is no URL and so nothing in the
    // cache to stop or evict.
    if (_url) {
        _videoCacheManager->stopCaching();
        _videoCacheManager->evictURL(_url);
    }
    _downloadState = kStateStopped;
    _downloadContext = kContextStopped;
}

void HNAVDownloadTestConnection::downloadFinished() {
    // The delegate may drop the last outside reference in its callback, so one is held here until
    // the method returns.
    pf::Ref<HNAVDownloadTestConnection> protectedThis(this);
    invalidateMeasuringTimer();
    if (_url) _videoCacheManager->evictURL(_url);
    if (_delegate) _delegate->connectionDidFinishLoading(this);
}

void HNAVDownloadTestConnection::markProgress() {
    pf::Ref<HNAVDownloadTestConnection> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerBufferingProgressChanged, nullptr);

    pf::Ref<PFPlayerItemAccessLog> log = _videoCacheManager->currentAccessLog();
    const bool hasEvent = log && !log->events().empty();
    // The newest event holds the count. No log, no event or a negative count reads as 0 bytes, so
    // a transfer that never begins also runs into the stall limit.
    const int64_t transferred = hasEvent ? log->events().back()->numberOfBytesTransferred : 0;
    const uint64_t bytes = transferred > 0 ? uint64_t(transferred) : 0;
    const double elapsed = secondsSinceStart();
    _elapsedTime = elapsed;
    const double rate = hasEvent && elapsed != 0 ? double(bytes) / elapsed : 0;

    // Checked before the sample is appended, so the reading that exceeds a cap is not recorded.
    if (capReached(elapsed, bytes)) {
        stopConnection();
        downloadFinished();
        return;
    }
    appendSample(bytes, elapsed);
    _fetchedDataLength = bytes;
    // A changed count restarts the run of equal samples. Counts of 0, 400, 400, 400, 400, 400, 400
    // end the test at the last one: the first 400 resets the run and its five repeats fill it.
    if (bytes != _lastBytesTransferred) {
        _consecutiveSameBytesTransferredNeeded = 0;
        _lastBytesTransferred = bytes;
        if (bytes > 0 && rate > 0 && elapsed > 0 && _delegate)
            _delegate->connectionDidGetMeasuredBytesPerSecondAtTime(this, rate, now());
    } else if (++_consecutiveSameBytesTransferredNeeded >= kStalledSamples) {
        stopConnection();
        downloadFinished();
    }
}
