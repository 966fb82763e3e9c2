/*
 * Names the foundation's classes and enums without defining them, so that a header can hold
 * pointers or references to them without including theirs. The scoped enums have int as their
 * underlying type, so they can be passed by value from here; a definition with another underlying
 * type would not compile beside this.
 */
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
class Clock;
class ClockCondition;
class ManualClock;
class SystemClock;
class RunLoop;
class RunLoopSource;
class RunLoopObserver;
class FileDescriptorSource;
class Timer;
class Thread;
class Mutex;
class RecursiveMutex;
class ConditionLock;
class DispatchQueue;
class DispatchGroup;
class Notification;
class NotificationCenter;
class KeyValueObserving;
class KeyValueObserver;
class SystemNotifications;
class HTTPMessage;
class HTTPAuthentication;
}  // namespace pf
