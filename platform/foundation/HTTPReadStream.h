#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace pf {

class Error;
class HTTPMessage;
class HTTPURLResponse;
class RunLoop;
class URLTask;

enum class ReadStreamStatus : int {
    NotOpen = 0,
    Opening = 1,
    Open = 2,
    Reading = 3,
    Writing = 4,
    AtEnd = 5,
    Closed = 6,
    Error = 7,
};

// Bit values, so a client can name the events it wants as one mask.
enum class ReadStreamEvent : uint32_t {
    OpenCompleted = 1,
    HasBytesAvailable = 2,
    ErrorOccurred = 8,
    EndEncountered = 16,
};

// Properties of a stream, set before it opens. The switches are booleans; the proxy is a
// dictionary with "Host" (string) and "Port" (integer), an empty one for none.
inline constexpr const char* kPFReadStreamPropertyFollowsRedirects = "FollowsRedirects";
inline constexpr const char* kPFReadStreamPropertyPersistentConnection = "PersistentConnection";
inline constexpr const char* kPFReadStreamPropertyLargeDownload = "LargeDownload";
inline constexpr const char* kPFReadStreamPropertyHTTPProxy = "HTTPProxy";

// The body of one HTTP load read as a stream: open() starts it on the shared loader, read()
// takes whatever has arrived, and the status tells when the end or an error was reached.
// Redirects are followed before any byte is offered; finalURL() then names where the body
// came from. All calls may come from any thread.
class HTTPReadStream final : public Object {
public:
    using Client = std::function<void(HTTPReadStream& stream, ReadStreamEvent event)>;

    // Null unless `request` is a request message whose target is an absolute http(s) URL.
    static Ref<HTTPReadStream> createForRequest(const HTTPMessage& request);
    // The same with the loading options of `options` (redirects, codings, proxy, connection
    // reuse, trust anchors); without shared cookies and cache the load touches neither.
    static Ref<HTTPReadStream> createForRequest(const HTTPMessage& request, const URLRequest& options,
                                                bool usesSharedCookiesAndCache);

    explicit HTTPReadStream(URLRequest request, bool usesSharedCookiesAndCache = true);

    // Starts the load; false when the stream was opened before.
    bool open();
    // Stops the load; the stream takes no further bytes and reports no further events.
    void close();

    ReadStreamStatus status() const;
    bool hasBytesAvailable() const;
    // Bytes copied into `buffer` (at most `maxLength`), 0 at the end or when nothing has
    // arrived yet, -1 after an error or before open().
    int64_t read(uint8_t* buffer, size_t maxLength);
    Ref<Error> error() const;

    // Null until the response's header has arrived.
    Ref<HTTPURLResponse> response() const;
    // The same header as a response message of its own (status line and fields, no body).
    Ref<HTTPMessage> responseHeader() const;
    // The URL the body came from after redirects; the requested URL until the response arrives.
    URL finalURL() const;

    // One of the kPFReadStreamProperty… values; null for a key it does not know.
    Value copyProperty(std::string_view key) const;
    // False for an unknown key, a value of the wrong kind, or once the stream is open.
    bool setProperty(std::string_view key, const Value& value);

    // Events in `eventMask` (ReadStreamEvent bits) go to `client` on the run loop the stream is
    // scheduled on (performed in its common modes); none arrive until both are set. A null
    // client, or unscheduling, stops them.
    void setClient(uint32_t eventMask, Client client);
    void scheduleInRunLoop(Ref<RunLoop> runLoop);
    void unscheduleFromRunLoop(const RunLoop* runLoop);

    // Blocks until bytes are available, the end, an error or the timeout; true unless timed out.
    // For worker threads and tests, never the network thread.
    bool waitForEvent(double seconds) const;

private:
    class TaskClient;
    friend class TaskClient;

    ~HTTPReadStream() override;

    void didReceiveResponse(const Ref<HTTPURLResponse>& response);
    void didReceiveData(const Bytes& data);
    void didComplete(const Ref<Error>& error);
    void post(ReadStreamEvent event);

    URLRequest _request;  // changed only before open()
    const bool _usesSharedCookiesAndCache;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    ReadStreamStatus _status = ReadStreamStatus::NotOpen;
    Bytes _buffer;
    size_t _readOffset = 0;
    bool _complete = false;
    Ref<Error> _error;
    Ref<HTTPURLResponse> _response;
    Ref<URLTask> _task;
    uint32_t _eventMask = 0;
    Client _client;
    Ref<RunLoop> _clientRunLoop;
    uint64_t _clientGeneration = 0;
};

}  // namespace pf
