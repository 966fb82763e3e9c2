#pragma once

namespace pf {
struct FileAttributes;
enum class FileOperation;
enum class PropertyListFormat;
enum class JSONWriting;
class BinaryPropertyListReader;
class XMLPropertyListReader;
class URL;
class HTTPHeaderFields;
class HTTPCacheControl;
class URLRequest;
enum class URLRequestCachePolicy;
class URLResponse;
class HTTPURLResponse;
class HTTPCookie;
class HTTPCookieStorage;
class CachedURLResponse;
enum class URLCacheStoragePolicy;
class URLCache;
class URLLoader;
class URLTask;
class URLTaskClient;
class URLConnection;
class URLConnectionDelegate;
}  // namespace pf
