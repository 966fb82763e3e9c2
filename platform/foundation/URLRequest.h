#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// How a request may use the response cache; the values are the foundation's.
enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,                 // fresh entries answer, stale ones are revalidated
    ReloadIgnoringLocalCacheData = 1,           // never answered from the cache, still stored
    ReturnCacheDataElseLoad = 2,                // any entry answers, however old
    ReturnCacheDataDontLoad = 3,                // only the cache; no entry is an error
    ReloadIgnoringLocalAndRemoteCacheData = 4,  // as 1, and intermediaries are asked to reload
};

// What to load: a URL with its method, header fields, body and loading options. A value:
// copies are independent, so a loader keeps its own copy of what it was given.
class URLRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60.0;

    URLRequest() = default;
    explicit URLRequest(pf::URL url,
                        URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval);

    const pf::URL& url() const { return _url; }
    void setURL(pf::URL url) { _url = std::move(url); }
    // Upper-case method name; "GET" by default.
    const std::string& httpMethod() const { return _method; }
    void setHTTPMethod(std::string_view method);

    const HTTPHeaderFields& allHTTPHeaderFields() const { return _headers; }
    void setAllHTTPHeaderFields(HTTPHeaderFields headers) { _headers = std::move(headers); }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const {
        return _headers.value(field);
    }
    void setValueForHTTPHeaderField(std::string_view value, std::string_view field) {
        _headers.set(field, value);
    }
    void addValueForHTTPHeaderField(std::string_view value, std::string_view field) {
        _headers.add(field, value);
    }

    const Bytes& httpBody() const { return _body; }
    void setHTTPBody(Bytes body) { _body = std::move(body); }

    // Seconds the load may go without any progress before it fails as timed out; zero or less
    // means the default.
    double timeoutInterval() const { return _timeoutInterval; }
    void setTimeoutInterval(double seconds) { _timeoutInterval = seconds; }
    URLRequestCachePolicy cachePolicy() const { return _cachePolicy; }
    void setCachePolicy(URLRequestCachePolicy policy) { _cachePolicy = policy; }
    // Whether the shared cookies are sent and Set-Cookie fields of the responses stored.
    bool httpShouldHandleCookies() const { return _handlesCookies; }
    void setHTTPShouldHandleCookies(bool handles) { _handlesCookies = handles; }
    // On (the default), redirects are followed before the caller sees a response; off, a 3xx
    // response is delivered as it stands, for callers that follow redirects themselves.
    bool httpShouldFollowRedirects() const { return _followsRedirects; }
    void setHTTPShouldFollowRedirects(bool follows) { _followsRedirects = follows; }
    // Whether the connection may stay open for the next load to the same server (the default).
    bool httpShouldUsePersistentConnection() const { return _persistentConnection; }
    void setHTTPShouldUsePersistentConnection(bool persistent) { _persistentConnection = persistent; }
    // A large download takes the body in larger pieces.
    bool isLargeDownload() const { return _largeDownload; }
    void setLargeDownload(bool large) { _largeDownload = large; }
    // The proxy to send the request through ("host:port" or "http://host:port"); "" goes direct;
    // none leaves it to the environment's proxy variables.
    const std::optional<std::string>& httpProxy() const { return _httpProxy; }
    void setHTTPProxy(std::optional<std::string> proxy) { _httpProxy = std::move(proxy); }
    // False: no "Accept-Encoding" of the loader's own, and the body arrives as sent (for callers
    // that undo their own codings).
    bool decodesContent() const { return _decodesContent; }
    void setDecodesContent(bool decodes) { _decodesContent = decodes; }
    // A PEM file of certificates trusted beside the system's (test servers); checks stay on.
    const std::string& extraTrustAnchorFile() const { return _extraTrustAnchors; }
    void setExtraTrustAnchorFile(std::string path) { _extraTrustAnchors = std::move(path); }
    // A body longer than this (as announced or as received) ends the load with
    // PFURLErrorDataLengthExceedsMaximum, for bodies from outside that must fit in memory; 0 for
    // no bound.
    size_t maximumBodyLength() const { return _maximumBodyLength; }
    void setMaximumBodyLength(size_t bytes) { _maximumBodyLength = bytes; }

private:
    pf::URL _url;
    std::string _method = "GET";
    HTTPHeaderFields _headers;
    Bytes _body;
    double _timeoutInterval = kDefaultTimeoutInterval;
    URLRequestCachePolicy _cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    bool _handlesCookies = true;
    bool _followsRedirects = true;
    bool _persistentConnection = true;
    bool _largeDownload = false;
    bool _decodesContent = true;
    std::optional<std::string> _httpProxy;
    std::string _extraTrustAnchors;
    size_t _maximumBodyLength = 0;
};

}  // namespace pf
