#pragma once

namespace pf {
class URL;
class HTTPHeaderFields;
class URLRequest;
class URLResponse;
class HTTPURLResponse;
class HTTPCookie;
class HTTPCookieStorage;
class CachedURLResponse;
class URLCache;
class URLLoader;
class URLTask;
class URLConnection;
class URLConnectionDelegate;
}  // namespace pf
