/*
 * Downloads a URL to measure throughput: received bytes are counted and dropped, and a one-second
 * timer turns the running count into samples and an average rate. A start issues a request through
 * _load, and a redirect seen in the response callback issues the next one. The test ends by
 * finishing, failing, reaching a cap or being stopped. Callbacks are accepted only from the
 * connection held in _urlConnection, so clearing that pointer silences a transfer. The timer, cap
 * check and sample list also serve the movie subclass.
 */
#include "system/diagnostics/HNDownloadTestConnection.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLResponse.h"
#include "system/diagnostics/HNAVDownloadTestConnection.h"

namespace {

// Test files are large and fetched to be measured, not kept: no cookies, and no cache that would
// hold the whole body in memory to store it.
pf::Ref<pf::URLLoader> uncachedLoader() {
    // One loader serves all these downloads. It is created on first use and deliberately not
    // destroyed, so no teardown order at exit matters.
    static pf::Ref<pf::URLLoader>* loader = new pf::Ref<pf::URLLoader>(pf::make<pf::URLLoader>(nullptr, nullptr));
    return *loader;
}

// Fields that carry one origin's credentials, never sent on to another after a redirect.
bool isCredentialField(const std::string& name) {
    return pf::HTTPHeaderFields::namesEqual(name, "Authorization") || pf::HTTPHeaderFields::namesEqual(name, "Cookie");
}

}  // namespace

void HNDownloadTestConnection::installMaker() {
    HNDownloadTestConnectionInterface::setShared(
        [](const std::string& urlString, const pf::Value& options, bool movie) -> pf::Ref<HNDownloadTestConnectionInterface> {
            if (movie) return pf::make<HNAVDownloadTestConnection>(urlString);
            return pf::make<HNDownloadTestConnection>(urlString, options);
        });
}

HNDownloadTestConnection::HNDownloadTestConnection(std::string urlString, pf::Value options)
    : _urlString(std::move(urlString)), _options(std::move(options)) {}

HNDownloadTestConnection::~HNDownloadTestConnection() {
    invalidateMeasuringTimer();
    if (_urlConnection) _urlConnection->cancel();
}

double HNDownloadTestConnection::now() const { return pf::Clock::currentDate().timeIntervalSinceReferenceDate(); }

// Uses uptime rather than the date, so setting the clock during a test does not distort the
// elapsed time or the rate.
double HNDownloadTestConnection::secondsSinceStart() const { return pf::Clock::currentUptime() - _startUptime; }

void HNDownloadTestConnection::markStarted() {
    _startTime = now();
    _startUptime = pf::Clock::currentUptime();
    _downloadState = kStateStarted;
}

void HNDownloadTestConnection::scheduleMeasuringTimer() {
    invalidateMeasuringTimer();
    // The object owns the timer and the timer owns the block, so a strong capture would form a
    // cycle that keeps both alive. A tick that arrives after destruction finds no object and does
    // nothing.
    pf::Weak<HNDownloadTestConnection> weakSelf(this);
    _measuringTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(1.0, true, [weakSelf](pf::Timer*) {
        if (pf::Ref<HNDownloadTestConnection> self = weakSelf.strongRef()) self->markProgress();
    });
}

void HNDownloadTestConnection::invalidateMeasuringTimer() {
    if (_measuringTimer) _measuringTimer->invalidate();
    _measuringTimer = nullptr;
}

bool HNDownloadTestConnection::capReached(double elapsed, uint64_t bytes) const {
    // A cap below 1 means no limit, and testing that first keeps a negative byte cap from turning
    // into a huge unsigned one. Reaching a cap exactly does not end the test: with a time cap of
    // 10, a sample at 10.0 seconds goes on and one at 11.0 stops.
    return (_downloadCapTime >= 1 && elapsed > double(_downloadCapTime)) ||
           (_downloadCapBytes >= 1 && bytes > uint64_t(_downloadCapBytes));
}

void HNDownloadTestConnection::appendSample(uint64_t bytes, double elapsed) {
    _progressArray.append(pf::Value::dictionary({{"bytes-read", pf::Value(int64_t(bytes))}, {"secs", elapsed}}));
}

pf::Ref<pf::Error> HNDownloadTestConnection::unsupportedURLError(const std::string& reason) {
    return pf::Error::withDescription(kHNDownloadTestErrorDomain, -1, reason);
}

void HNDownloadTestConnection::failToStart(const std::string& reason) {
    // startConnection arms the timer before it checks the URL, so a refused start has to disarm it
    // again.
    invalidateMeasuringTimer();
    _downloadState = kStateStopped;
    pf::Ref<HNDownloadTestConnection> protectedThis(this);
    if (_delegate) _delegate->connectionDidFailWithError(this, unsupportedURLError(reason).get());
}

void HNDownloadTestConnection::startConnection() {
    scheduleMeasuringTimer();
    markStarted();
    pf::URL url = pf::URL::URLWithString(_urlString);
    if (!url || !isFetchable(url)) return failToStart("not an http or https URL: " + _urlString);
    _redirects = 0;
    // Must be set before _load, which compares each request's origin with this one.
    _originalURL = url;
    _load(url);
    _fetchedDataLength = 0;
}

void HNDownloadTestConnection::_load(const pf::URL& url) {
    pf::URLRequest request(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    // The loader must hand redirects back instead of following them, so that _followRedirect can
    // check the scheme, count the hops and let _load choose the header fields anew for each
    // target.
    request.setHTTPShouldFollowRedirects(false);
    request.setHTTPShouldHandleCookies(false);
    request.setLargeDownload(true);
    // The comparison is with the first URL, not the previous hop. Going from origin A to B and
    // back to A, the credential fields are left out for B and sent again to A.
    const bool crossOrigin = !url.isSameOriginAs(_originalURL);
    if (_options.isDictionary())
        for (const std::string& field : _options.allKeys())
            if (!crossOrigin || !isCredentialField(field))
                request.setValueForHTTPHeaderField(pf::format("%@", _options[field]), field);
    _requestURL = url;
    // The connection is stored before it is started, because callbacks are matched against this
    // pointer. The delegate reference is weak, so the connection does not keep this object alive.
    _urlConnection = pf::make<pf::URLConnection>(request, pf::IWeak<pf::URLConnectionDelegate>(this), false,
                                                 uncachedLoader());
    _urlConnection->start();
}

void HNDownloadTestConnection::stopConnection() {
    if (_urlConnection) _urlConnection->cancel();
    _urlConnection = nullptr;
    invalidateMeasuringTimer();
    _downloadState = kStateStopped;
    _downloadContext = kContextStopped;
}

void HNDownloadTestConnection::markProgress() {
    pf::Ref<HNDownloadTestConnection> protectedThis(this);
    const uint64_t bytes = _fetchedDataLength;
    const double elapsed = secondsSinceStart();
    // Past a cap the method reports the end itself, and _finishReported keeps
    // connectionDidFinishLoading from reporting it a second time when this call came from there.
    if (capReached(elapsed, bytes)) {
        stopConnection();
        _elapsedTime = secondsSinceStart();
        _finishReported = true;
        if (_delegate) _delegate->connectionDidFinishLoading(this);
        return;
    }
    appendSample(bytes, elapsed);
    // The rate is the average since the start, not that of the last second: 5,000,000 bytes after
    // 2.5 seconds give 2,000,000 bytes per second. With no time elapsed the previous rate stands,
    // which avoids a division by zero.
    if (elapsed != 0) _cachedMeasuredBandwidth = double(bytes) / elapsed;
    if (_delegate) _delegate->connectionDidGetMeasuredBytesPerSecondAtTime(this, _cachedMeasuredBandwidth, now());
}

// Returns true when the response was used up as a redirect, even if following it failed. A
// redirect status without a Location field returns false and is then measured like an ordinary
// response. With a limit of 3, the third hop would still be loaded and the fourth would fail.
bool HNDownloadTestConnection::_followRedirect(const pf::HTTPURLResponse& response) {
    if (!pf::HTTPURLResponse::isRedirectStatus(response.statusCode())) return false;
    std::optional<std::string> location = response.valueForHTTPHeaderField("Location");
    if (!location) return false;
    _urlConnection->cancel();
    _urlConnection = nullptr;
    // Location may be relative, so it is resolved against the URL of the request that was just
    // answered, not the original one.
    pf::URL target = _requestURL.resolve(*location);
    if (!target || !isFetchable(target)) {
        _failed(unsupportedURLError("redirected to a URL other than http or https: " + *location));
    } else if (++_redirects > kMaximumRedirects) {
        _failed(unsupportedURLError(pf::format("more than %d redirects", kMaximumRedirects)));
    } else {
        _load(target);
    }
    return true;
}

void HNDownloadTestConnection::connectionDidReceiveResponse(pf::URLConnection& connection,
                                                            const pf::Ref<pf::URLResponse>& response) {
    if (&connection != _urlConnection.get()) return;
    if (auto* http = dynamic_cast<const pf::HTTPURLResponse*>(response.get()); http && _followRedirect(*http)) return;
    // Counting starts over with the response that is kept, so only its body enters the
    // measurement.
    _fetchedDataLength = 0;
    _urlResponse = response;
    _downloadState = kStateReceiving;
}

void HNDownloadTestConnection::connectionDidReceiveData(pf::URLConnection& connection, const pf::Bytes& data) {
    if (&connection != _urlConnection.get()) return;
    _fetchedDataLength += data.size();
}

void HNDownloadTestConnection::connectionDidFinishLoading(pf::URLConnection& connection) {
    if (&connection != _urlConnection.get()) return;
    pf::Ref<HNDownloadTestConnection> protectedThis(this);
    _urlConnection = nullptr;
    _elapsedTime = secondsSinceStart();
    invalidateMeasuringTimer();
    // Takes one last sample with the final byte count. Without it, a download that completes in
    // 0.4 seconds, before the first tick, would have no sample and no rate.
    markProgress();
    if (!_finishReported && _delegate) _delegate->connectionDidFinishLoading(this);
    _finishReported = true;
    _downloadState = kStateDone;
}

void HNDownloadTestConnection::connectionDidFailWithError(pf::URLConnection& connection, const pf::Ref<pf::Error>& error) {
    if (&connection != _urlConnection.get()) return;
    _failed(error);
}

void HNDownloadTestConnection::_failed(const pf::Ref<pf::Error>& error) {
    // The delegate may release this object while handling the error, so a reference is held to the
    // end.
    pf::Ref<HNDownloadTestConnection> protectedThis(this);
    _urlConnection = nullptr;
    _fetchedDataLength = 0;
    invalidateMeasuringTimer();
    _downloadState = kStateStopped;
    if (_delegate) _delegate->connectionDidFailWithError(this, error.get());
}

uint64_t HNDownloadTestConnection::expectedContentLength() const {
    // A negative length means the server gave none. It is reported as 0, the same as before a
    // response has arrived.
    if (!_urlResponse || _urlResponse->expectedContentLength() < 0) return 0;
    return uint64_t(_urlResponse->expectedContentLength());
}

std::optional<std::string> HNDownloadTestConnection::contentType() const {
    if (!_urlResponse || _urlResponse->mimeType().empty()) return std::nullopt;
    return _urlResponse->mimeType();
}

std::optional<HNDownloadTestConnectionInterface::Response> HNDownloadTestConnection::response() const {
    if (!_urlResponse) return std::nullopt;
    // The address comes from the response that was kept, so after redirects it is that of the
    // final target. The headers stay an empty dictionary unless the response is an HTTP one.
    Response answer{_urlResponse->url().absoluteString(), pf::Value::dictionary()};
    if (auto* http = dynamic_cast<const pf::HTTPURLResponse*>(_urlResponse.get()))
        answer.headers = http->allHeaderFields().dictionary();
    return answer;
}
