#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLConnection.h"
#include "system/diagnostics/HNDownloadTestConnectionInterface.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pf {
class Timer;
class URLResponse;
}  // namespace pf

// The error domain of a test download that could not be made (code -1): a URL other than http or
// https, or a redirect to one, or more redirects than a test file needs.
inline constexpr const char* kHNDownloadTestErrorDomain = "com.zelto.dorvane.networking";

// One HTTP download of the network speed test. It sends every option as a request header field,
// counts the body's bytes from the response on, and once a second logs a sample and tells the
// delegate the average rate since the request went out; the first cap passed (time or bytes; a
// cap below 1 means none) stops it and reports it finished. Only http and https are fetched, and
// a redirect is followed only there and at most kMaximumRedirects times (an Authorization or
// Cookie option is not sent on to another origin). Elapsed times are
// counted on the monotonic clock; the start time and the delegate's times are wall dates. Main
// thread (the run loop that started it).
class HNDownloadTestConnection : public HNDownloadTestConnectionInterface, public pf::URLConnectionDelegate {
public:
    static constexpr int kMaximumRedirects = 5;
    // Download states of a test download: made, started, receiving; then done or stopped.
    static constexpr int32_t kStatePending = 0;
    static constexpr int32_t kStateStarted = 1;
    static constexpr int32_t kStateReceiving = 2;
    static constexpr int32_t kStateDone = 1000;
    static constexpr int32_t kStateStopped = 2000;
    // The context of a connection stopped by a cap or from outside.
    static constexpr int32_t kContextStopped = -128;

    // Fills the connection maker slot, so the speed test's connections download: these for HTTP,
    // HNAVDownloadTestConnection for the movie kind.
    static void installMaker();

    explicit HNDownloadTestConnection(std::string urlString, pf::Value options = pf::Value());

    void setDelegate(HNDownloadTestConnectionDelegate* delegate) override { _delegate = delegate; }
    HNDownloadTestConnectionDelegate* delegate() const { return _delegate; }
    void setDownloadCapTime(int64_t seconds) override { _downloadCapTime = seconds; }
    void setDownloadCapBytes(int64_t bytes) override { _downloadCapBytes = bytes; }
    int64_t downloadCapTime() const { return _downloadCapTime; }
    int64_t downloadCapBytes() const { return _downloadCapBytes; }

    void startConnection() override;
    // Reports nothing to the delegate.
    void stopConnection() override;
    // One sample; the timer runs it every second.
    virtual void markProgress();

    double startTime() const override { return _startTime; }
    double elapsedTime() const override { return _elapsedTime; }
    uint64_t fetchedDataLength() const override { return _fetchedDataLength; }
    uint64_t expectedContentLength() const override;
    pf::Value progressLogs() const override { return _progressArray; }
    std::optional<std::string> contentType() const override;
    std::optional<Response> response() const override;
    pf::Value options() const override { return _options; }
    std::string originalURLString() const override { return _urlString; }
    // Left empty on the box: this connection downloads a file, not a movie.
    bool isMovieConnection() const override { return false; }
    // The latest rate in bytes per second, 0 until measured.
    double measuredBytesPerSecond() const { return _cachedMeasuredBandwidth; }

    // GXDownload
    int32_t downloadState() const override { return _downloadState; }
    int32_t qualifiedDownloadState() const override { return _downloadState; }
    int32_t downloadStateContext() const override { return _downloadContext; }
    uint64_t expectedSize() const override { return expectedContentLength(); }
    uint64_t byteCount() const override { return fetchedDataLength(); }
    double timeUntilPlayable() const override { return -1.0; }
    void setPlayable(bool) override {}
    void pause() override {}
    void resume() override {}

protected:
    ~HNDownloadTestConnection() override;

    // Seconds since the start on the monotonic clock.
    double secondsSinceStart() const;
    // Records the start time (wall date and monotonic) and sets state 1.
    void markStarted();
    // Replaces the sampling timer with a new one-second repeating timer on this run loop.
    void scheduleMeasuringTimer();
    void invalidateMeasuringTimer();
    bool capReached(double elapsed, uint64_t bytes) const;
    void appendSample(uint64_t bytes, double elapsed);
    double now() const;
    // Tells the delegate the connection could not be made (code -1 of kHNDownloadTestErrorDomain).
    void failToStart(const std::string& reason);
    static pf::Ref<pf::Error> unsupportedURLError(const std::string& reason);
    static bool isFetchable(const pf::URL& url) { return url.isHTTPFamilyURL(); }

    const std::string _urlString;
    const pf::Value _options;
    double _startTime = 0;
    double _startUptime = 0;
    double _elapsedTime = 0;
    double _cachedMeasuredBandwidth = 0;
    uint64_t _fetchedDataLength = 0;
    pf::Ref<pf::Timer> _measuringTimer;
    pf::Value _progressArray = pf::Value::array();
    int32_t _downloadState = kStatePending;
    int32_t _downloadContext = -1;
    HNDownloadTestConnectionDelegate* _delegate = nullptr;
    int64_t _downloadCapTime = -1;
    int64_t _downloadCapBytes = -1;

private:
    // Starts the request to `url` (the original or a redirect's target).
    void _load(const pf::URL& url);
    void _failed(const pf::Ref<pf::Error>& error);
    // A 3xx answer with a Location: follows it or fails; true when the answer was one.
    bool _followRedirect(const pf::HTTPURLResponse& response);

    // URL-loading callbacks
    void connectionDidReceiveResponse(pf::URLConnection& connection, const pf::Ref<pf::URLResponse>& response) override;
    void connectionDidReceiveData(pf::URLConnection& connection, const pf::Bytes& data) override;
    void connectionDidFailWithError(pf::URLConnection& connection, const pf::Ref<pf::Error>& error) override;
    void connectionDidFinishLoading(pf::URLConnection& connection) override;

    pf::Ref<pf::URLConnection> _urlConnection;
    pf::Ref<pf::URLResponse> _urlResponse;
    pf::URL _originalURL;
    pf::URL _requestURL;
    int _redirects = 0;
    // A cap ended the measurement and the delegate has heard of the finish.
    bool _finishReported = false;
};
