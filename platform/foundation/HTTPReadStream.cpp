/*
 * Turns the callbacks of one URL load into a stream that a reader polls, waits on or gets events
 * from. open() starts a task whose client forwards response, data and completion; these fill a
 * buffer, move the status on, wake waiters and post events to the client's run loop, while read()
 * drains the buffer. One mutex guards the shared state and is released before the stream's client
 * is called. The status runs from NotOpen through Opening and Open to AtEnd or Error, and close()
 * can end it at any point.
 */
#include "platform/foundation/HTTPReadStream.h"

#include "platform/base/Error.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLTask.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace pf {

// The task keeps its client alive; the client must not keep the stream alive in turn.
class HTTPReadStream::TaskClient final : public URLTaskClient {
public:
    explicit TaskClient(const HTTPReadStream* stream) : _stream(stream) {}

    void taskDidReceiveResponse(URLTask&, const Ref<HTTPURLResponse>& response) override {
        if (auto stream = _stream.strongRef()) stream->didReceiveResponse(response);
    }
    void taskDidReceiveData(URLTask&, const Bytes& data) override {
        if (auto stream = _stream.strongRef()) stream->didReceiveData(data);
    }
    void taskDidComplete(URLTask&, const Ref<Error>& error) override {
        if (auto stream = _stream.strongRef()) stream->didComplete(error);
    }

private:
    Weak<HTTPReadStream> _stream;
};

Ref<HTTPReadStream> HTTPReadStream::createForRequest(const HTTPMessage& message) {
    if (!message.isRequest()) return nullptr;
    URL url = URL::URLWithString(message.requestURL());
    if (!url || !url.isHTTPFamilyURL()) return nullptr;
    return createForRequest(message, URLRequest(url), true);
}

Ref<HTTPReadStream> HTTPReadStream::createForRequest(const HTTPMessage& message, const URLRequest& options,
                                                     bool usesSharedCookiesAndCache) {
    if (!message.isRequest()) return nullptr;
    URL url = URL::URLWithString(message.requestURL());
    if (!url || !url.isHTTPFamilyURL()) return nullptr;
    // The options are copied first and then overwritten with the message's URL, method, fields and
    // body, so just their other settings carry over.
    URLRequest request = options;
    request.setURL(url);
    request.setHTTPMethod(message.requestMethod().empty() ? "GET" : message.requestMethod());
    request.setAllHTTPHeaderFields(HTTPHeaderFields::fromDictionary(message.allHeaderFields()));
    request.setHTTPBody(message.body());
    if (!usesSharedCookiesAndCache) request.setHTTPShouldHandleCookies(false);
    return make<HTTPReadStream>(std::move(request), usesSharedCookiesAndCache);
}

HTTPReadStream::HTTPReadStream(URLRequest request, bool usesSharedCookiesAndCache)
    : _request(std::move(request)), _usesSharedCookiesAndCache(usesSharedCookiesAndCache) {}

HTTPReadStream::~HTTPReadStream() {
    // The task's client holds the stream weakly, so the last reference can go while a load is
    // still running.
    if (_task) _task->cancel();
}

bool HTTPReadStream::open() {
    {
        std::lock_guard lock(_mutex);
        // Test and change happen under one lock, so of two threads calling open() just one starts
        // the load. A stream closed before it was opened is refused too.
        if (_status != ReadStreamStatus::NotOpen) return false;
        _status = ReadStreamStatus::Opening;
    }
    URLRequest request;
    {
        std::lock_guard lock(_mutex);
        // Work on a copy, so the lock is free during startTask(), whose callbacks take the same
        // mutex.
        request = _request;
    }
    // A loader of its own holds neither cookies nor a cache.
    static Ref<URLLoader> privateLoader = make<URLLoader>(nullptr, nullptr);
    Ref<URLLoader> loader = _usesSharedCookiesAndCache ? URLLoader::sharedLoader() : privateLoader;
    Ref<URLTask> task = loader->startTask(request, std::make_shared<TaskClient>(this));
    std::lock_guard lock(_mutex);
    // close() may have run while the task was being started and found no task to cancel, so the
    // cancel falls to open().
    if (_status == ReadStreamStatus::Closed) {
        task->cancel();
        return true;
    }
    _task = std::move(task);
    return true;
}

Value HTTPReadStream::copyProperty(std::string_view key) const {
    std::lock_guard lock(_mutex);
    if (key == kPFReadStreamPropertyFollowsRedirects) return Value(_request.httpShouldFollowRedirects());
    if (key == kPFReadStreamPropertyPersistentConnection) return Value(_request.httpShouldUsePersistentConnection());
    if (key == kPFReadStreamPropertyLargeDownload) return Value(_request.isLargeDownload());
    if (key == kPFReadStreamPropertyHTTPProxy) {
        Value proxy = Value::dictionary();
        const std::string hostAndPort = _request.httpProxy().value_or("");
        // setProperty() stores the proxy as host:port, so proxy.local:8080 splits at the last
        // colon into Host proxy.local and Port 8080. With no proxy set the dictionary stays empty.
        size_t colon = hostAndPort.rfind(':');
        if (colon != std::string::npos) {
            proxy.setObjectForKey(Value(hostAndPort.substr(0, colon)), "Host");
            proxy.setObjectForKey(Value(int64_t(std::stol(hostAndPort.substr(colon + 1)))), "Port");
        }
        return proxy;
    }
    return {};
}

namespace {

// A proxy host goes into the loader's settings as text, so only a plain host name or address
// is taken: nothing that could carry a scheme, credentials, a path or a line break.
bool isPlainHost(const std::string& host) {
    // 253 characters is the longest DNS name in text form. A colon is refused as well, which rules
    // out IPv6 literals and keeps the host:port text easy to split.
    if (host.empty() || host.size() > 253) return false;
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    });
}

}  // namespace

bool HTTPReadStream::setProperty(std::string_view key, const Value& value) {
    std::lock_guard lock(_mutex);
    if (_status != ReadStreamStatus::NotOpen) return false;
    if (key == kPFReadStreamPropertyHTTPProxy) {
        if (!value.isDictionary()) return false;
        if (value.count() == 0) {
            _request.setHTTPProxy({});
            return true;
        }
        const Value& host = value["Host"];
        const Value& port = value["Port"];
        if (!host.isString() || !isPlainHost(host.stringValue()) || !port.isInteger() || port.intValue() < 1 ||
            port.intValue() > 65535)
            return false;
        _request.setHTTPProxy(host.stringValue() + ":" + std::to_string(port.intValue()));
        return true;
    }
    if (!value.isBool()) return false;
    if (key == kPFReadStreamPropertyFollowsRedirects) _request.setHTTPShouldFollowRedirects(value.boolValue());
    else if (key == kPFReadStreamPropertyPersistentConnection) _request.setHTTPShouldUsePersistentConnection(value.boolValue());
    else if (key == kPFReadStreamPropertyLargeDownload) _request.setLargeDownload(value.boolValue());
    else return false;
    return true;
}

void HTTPReadStream::close() {
    Ref<URLTask> task;
    {
        std::lock_guard lock(_mutex);
        if (_status == ReadStreamStatus::Closed) return;
        _status = ReadStreamStatus::Closed;
        task = std::move(_task);
        _buffer.clear();
        _readOffset = 0;
        // Events already queued on the run loop carry the old number and are dropped when they
        // come up.
        ++_clientGeneration;
    }
    _changed.notify_all();
    if (task) task->cancel();
}

ReadStreamStatus HTTPReadStream::status() const {
    std::lock_guard lock(_mutex);
    return _status;
}

bool HTTPReadStream::hasBytesAvailable() const {
    std::lock_guard lock(_mutex);
    return _readOffset < _buffer.size();
}

int64_t HTTPReadStream::read(uint8_t* buffer, size_t maxLength) {
    std::lock_guard lock(_mutex);
    switch (_status) {
    case ReadStreamStatus::NotOpen:
    case ReadStreamStatus::Error:
        return -1;
    case ReadStreamStatus::Closed:
        return 0;
    default:
        break;
    }
    if (!buffer) return -1;
    // With 10 bytes buffered and 4 already read, a request for 100 gets 6.
    size_t count = std::min(maxLength, _buffer.size() - _readOffset);
    if (count > 0) std::memcpy(buffer, _buffer.data() + _readOffset, count);
    _readOffset += count;
    // The buffer is cleared once it is used up, so reading in small pieces moves an offset and
    // shifts no bytes. If the load has finished, this last read is what brings AtEnd.
    if (_readOffset == _buffer.size()) {
        _buffer.clear();
        _readOffset = 0;
        if (_complete) _status = ReadStreamStatus::AtEnd;
    }
    return static_cast<int64_t>(count);
}

Ref<Error> HTTPReadStream::error() const {
    std::lock_guard lock(_mutex);
    return _error;
}

Ref<HTTPURLResponse> HTTPReadStream::response() const {
    std::lock_guard lock(_mutex);
    return _response;
}

URL HTTPReadStream::finalURL() const {
    std::lock_guard lock(_mutex);
    return _response ? _response->url() : _request.url();
}

Ref<HTTPMessage> HTTPReadStream::responseHeader() const {
    Ref<HTTPURLResponse> response = this->response();
    if (!response) return nullptr;
    const std::string& version = response->httpVersion();
    auto message = HTTPMessage::createResponse(response->statusCode(),
                                               HTTPURLResponse::localizedStringForStatusCode(response->statusCode()),
                                               version.empty() ? "HTTP/1.1" : version);
    const HTTPHeaderFields& fields = response->allHeaderFields();
    // The message keeps one entry per name, so each field is set to the joined value of its name;
    // passing just its own value would leave the last of several Via fields.
    for (const auto& field : fields.fields()) message->setHeaderFieldValue(field.first, fields.value(field.first));
    return message;
}

void HTTPReadStream::setClient(uint32_t eventMask, Client client) {
    std::lock_guard lock(_mutex);
    ++_clientGeneration;
    // A null client clears the mask, which makes post() return early; an empty mask lets go of the
    // client and whatever it captured.
    _eventMask = client ? eventMask : 0;
    _client = _eventMask ? std::move(client) : Client();
}

void HTTPReadStream::scheduleInRunLoop(Ref<RunLoop> runLoop) {
    std::lock_guard lock(_mutex);
    ++_clientGeneration;
    _clientRunLoop = std::move(runLoop);
}

void HTTPReadStream::unscheduleFromRunLoop(const RunLoop* runLoop) {
    std::lock_guard lock(_mutex);
    // A loop the stream has since moved away from must not stop delivery on the current one.
    if (!runLoop || _clientRunLoop.get() != runLoop) return;
    ++_clientGeneration;
    _clientRunLoop = nullptr;
}

bool HTTPReadStream::waitForEvent(double seconds) const {
    std::unique_lock lock(_mutex);
    auto ready = [this] {
        // The response alone does not end the wait, although didReceiveResponse() notifies too:
        // the waiter checks this condition and goes back to sleep.
        return _readOffset < _buffer.size() || _status == ReadStreamStatus::AtEnd ||
               _status == ReadStreamStatus::Error || _status == ReadStreamStatus::Closed || _complete;
    };
    return _changed.wait_for(lock, std::chrono::duration<double>(seconds), ready);
}

void HTTPReadStream::didReceiveResponse(const Ref<HTTPURLResponse>& response) {
    {
        std::lock_guard lock(_mutex);
        if (_status != ReadStreamStatus::Opening) return;
        _response = response;
        _status = ReadStreamStatus::Open;
    }
    _changed.notify_all();
    post(ReadStreamEvent::OpenCompleted);
}

void HTTPReadStream::didReceiveData(const Bytes& data) {
    if (data.empty()) return;
    {
        std::lock_guard lock(_mutex);
        if (_status != ReadStreamStatus::Open) return;
        _buffer.insert(_buffer.end(), data.begin(), data.end());
    }
    _changed.notify_all();
    post(ReadStreamEvent::HasBytesAvailable);
}

void HTTPReadStream::didComplete(const Ref<Error>& error) {
    ReadStreamEvent event = ReadStreamEvent::EndEncountered;
    {
        std::lock_guard lock(_mutex);
        if (_status == ReadStreamStatus::Closed || _status == ReadStreamStatus::NotOpen) return;
        _complete = true;
        if (error) {
            _error = error;
            _status = ReadStreamStatus::Error;
            // Unread bytes are discarded, so read() reports -1 at once instead of first handing
            // out what had arrived.
            _buffer.clear();
            _readOffset = 0;
            event = ReadStreamEvent::ErrorOccurred;
        } else if (_readOffset == _buffer.size()) {
            // With bytes still unread the status stays Open and read() moves it to AtEnd after the
            // last of them. EndEncountered is posted now all the same, so a client that gets it
            // may still have bytes to drain.
            _status = ReadStreamStatus::AtEnd;
        }
        _task = nullptr;
    }
    _changed.notify_all();
    post(event);
}

void HTTPReadStream::post(ReadStreamEvent event) {
    Ref<RunLoop> runLoop;
    uint64_t generation = 0;
    {
        std::lock_guard lock(_mutex);
        // Events without a taker are not kept: a client or run loop set later does not hear of
        // earlier ones.
        if (!(_eventMask & static_cast<uint32_t>(event)) || !_clientRunLoop) return;
        runLoop = _clientRunLoop;
        generation = _clientGeneration;
    }
    Ref<HTTPReadStream> self(this);
    // The captured reference keeps the stream alive until the event has been performed.
    runLoop->perform([self, event, generation] {
        Client client;
        {
            std::lock_guard lock(self->_mutex);
            // An event posted at generation 3 is dropped if setClient(), a change of run loop or
            // close() has made it 4 meanwhile.
            if (self->_clientGeneration != generation) return;
            client = self->_client;
        }
        // Called on a copy with the lock released, so the client may itself call read(),
        // setClient() or close().
        if (client) client(*self, event);
    });
}

}  // namespace pf
