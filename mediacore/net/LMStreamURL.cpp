#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/net/LMStreamBackend.h"

#include "mediacore/runtime/LMRunLoopThread.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/HTTPReadStream.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

// A URL stream carries HTTP exchanges through the HTTP client: the caller writes a whole
// request as text and reads the response back as text (status line and fields, then the body),
// so code written for raw sockets runs unchanged over the platform's HTTP stack. Requests are
// served in order on the stream's own run-loop thread; the exchanges themselves run on one
// thread shared by every URL stream.

namespace {

constexpr uint32_t kBackendRead = LMFourCC("read");
constexpr uint32_t kBackendWrite = LMFourCC("writ");
constexpr intptr_t kURLStreamExchangeKey = 2;

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = char(std::tolower(uint8_t(c)));
    return out;
}

// "daap://" and "daa6://" are spoken as plain HTTP.
std::string asHTTP(std::string text) {
    std::string lower = lowered(text.substr(0, 7));
    if (lower == "daap://" || lower == "daa6://") text = "http://" + text.substr(7);
    return text;
}

uint32_t connectionFlags(uint32_t creationFlags) {
    uint32_t flags = 0;
    if (creationFlags & 0x2) flags |= kLMHTTPPersistentConnection;
    if (creationFlags & 0x10) flags |= kLMHTTPNoSystemProxy;
    if (creationFlags & 0x20) flags |= kLMHTTPNoServerCredentials;
    if (!(creationFlags & 0x40)) flags |= kLMHTTPFollowRedirects;
    return flags;
}

class URLBackend final : public LMStreamBackend {
public:
    URLBackend(std::string url, uint32_t flags) : _base(pf::URL::URLWithString(url)), _flags(flags) {}

    OSStatus open() {
        if (!_base) return kLMMemFullErr;
        _thread = LMRunLoopThreadCreate(0, "URL stream");
        return _thread ? kLMNoErr : kLMParamErr;
    }

    void submit(LMStreamIORequest* request) override {
        {
            std::lock_guard lock(_mutex);
            _queue.push_back(request);
        }
        wake();
    }

    void close() override {
        {
            std::lock_guard lock(_mutex);
            _closing = true;
        }
        // A running exchange ends at its next watchdog tick; the work then fails what waits.
        _connection.cancelled.store(true);
        wake();
    }

    void finish() override {
        close();
        // Runs the remaining work and closes the exchange on the thread, then stops it.
        (void)LMRunLoopThreadPerform(_thread, [](void* self) -> OSStatus {
            static_cast<URLBackend*>(self)->work();
            return kLMNoErr;
        }, this, true);
        LMHTTPConnectionClose(&_connection);
        LMRunLoopThreadStop(_thread, true);
        _thread = nullptr;
    }

    std::string finalURL() const override {
        std::lock_guard lock(_mutex);
        return _finalURL;
    }

private:
    void wake() {
        (void)LMRunLoopThreadPerform(_thread, [](void* self) -> OSStatus {
            static_cast<URLBackend*>(self)->work();
            return kLMNoErr;
        }, this, false);  // a stopped thread only happens after finish(), when nothing is queued
    }

    void complete(LMStreamIORequest* request, OSStatus status) {
        {
            std::lock_guard lock(_mutex);
            _queue.pop_front();
        }
        request->status = status;
        request->completion(request);
    }

    void work() {
        for (;;) {
            LMStreamIORequest* request;
            bool closing;
            {
                std::lock_guard lock(_mutex);
                if (_queue.empty()) return;
                request = _queue.front();
                closing = _closing;
            }
            if (closing) {
                request->moved = 0;
                complete(request, kLMEOFErr);
                continue;
            }
            if (request->code == kBackendWrite) {
                complete(request, exchange(request));
            } else if (request->code == kBackendRead) {
                OSStatus status = kLMNoErr;
                if (!read(request, &status)) return;  // waits for the next event of the HTTP stream
                complete(request, status);
            } else {
                complete(request, kLMEOFErr);
            }
        }
    }

    OSStatus exchange(LMStreamIORequest* request) {
        request->moved = 0;
        LMHTTPConnectionClose(&_connection);
        _header.clear();
        _headerOffset = 0;
        _remaining = -1;
        char method[32], target[1025], version[32];
        size_t headerOffset, headerLength, bodyOffset, bodyLength;
        if (LMHTTPParseRequestText(reinterpret_cast<const char*>(request->data), request->length, method, sizeof(method),
                                   target, sizeof(target), version, sizeof(version), &headerOffset, &headerLength,
                                   &bodyOffset, &bodyLength) != kLMNoErr)
            return kLMParamErr;
        pf::URL url = pf::URL::URLWithStringRelativeToURL(asHTTP(target), _base);
        if (!url) return kLMParamErr;
        // The request goes as its writer wrote it: credentials only in the fields written, never
        // taken from the stream's own URL behind a relative target.
        url = pf::URL::URLWithString(LMHTTPURLWithoutUserInfo(url));
        if (!url) return kLMParamErr;
        auto message = pf::HTTPMessage::createRequest(method, url.absoluteString(), version);
        std::string_view header(reinterpret_cast<const char*>(request->data) + headerOffset, headerLength);
        for (size_t at = 0; at < header.size();) {
            size_t end = header.find("\r\n", at);
            std::string_view line = header.substr(at, end - at);
            at = end + 2;
            if (line.empty()) break;
            size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) return kLMParamErr;
            std::string name(line.substr(0, colon));
            std::string value(line.substr(colon + 1));
            value.erase(0, value.find_first_not_of(" \t"));
            if (lowered(name) == "host") continue;  // the URL names the host
            message->setHeaderFieldValue(name, value);
        }
        message->setBody(pf::Bytes(request->data + bodyOffset, request->data + bodyOffset + bodyLength));
        pf::Ref<pf::HTTPMessage> response;
        pf::Value final;
        OSStatus status = LMHTTPSendSynchronous(kURLStreamExchangeKey, &_connection, message.get(), &response, &final,
                                                nullptr, connectionFlags(_flags), 0);
        if (status != kLMNoErr) return status;
        pf::Bytes serialized = response->serializedMessage();
        _header.assign(serialized.begin(), serialized.end());
        int64_t length = -1;
        if (std::optional<std::string> value = response->headerFieldValue("Content-Length")) length = std::atoll(value->c_str());
        _remaining = length >= 0 ? length : -1;
        {
            std::lock_guard lock(_mutex);
            _finalURL = final.stringValue().substr(0, 1024);
        }
        if (_connection.stream) {
            _connection.stream->setClient(
                uint32_t(pf::ReadStreamEvent::HasBytesAvailable) | uint32_t(pf::ReadStreamEvent::ErrorOccurred) |
                    uint32_t(pf::ReadStreamEvent::EndEncountered),
                [this](pf::HTTPReadStream&, pf::ReadStreamEvent) { work(); });
            _connection.stream->scheduleInRunLoop(pf::Ref<pf::RunLoop>(_thread->runLoop));
        }
        request->moved = request->length;
        return kLMNoErr;
    }

    // False while the read waits for body bytes.
    bool read(LMStreamIORequest* request, OSStatus* status) {
        bool partial = request->mode & kLMStreamModePartial;
        if (_headerOffset < _header.size()) {
            size_t take = std::min<size_t>(_header.size() - _headerOffset, request->length - request->moved);
            std::memcpy(request->data + request->moved, _header.data() + _headerOffset, take);
            _headerOffset += take;
            request->moved += take;
            if (partial && take > 0) return true;
        }
        while (request->moved < request->length) {
            if (_remaining == 0 || !_connection.stream) {
                *status = request->moved > 0 ? kLMNoErr : kLMEOFErr;
                return true;
            }
            uint64_t want = request->length - request->moved;
            if (_remaining > 0) want = std::min<uint64_t>(want, uint64_t(_remaining));
            uint32_t count = 0;
            OSStatus result = LMHTTPConnectionRead(&_connection, request->data + request->moved,
                                                   uint32_t(std::min<uint64_t>(want, UINT32_MAX)), &count);
            if (result != kLMNoErr) {
                *status = result == kLMEOFErr && request->moved > 0 ? kLMNoErr : result;
                if (result == kLMEOFErr) _remaining = 0;
                return true;
            }
            if (count == 0) return false;
            request->moved += count;
            if (_remaining > 0) _remaining -= count;
            if (partial) return true;
        }
        return true;
    }

    pf::URL _base;
    uint32_t _flags;
    LMRunLoopThread* _thread = nullptr;
    mutable std::mutex _mutex;
    std::deque<LMStreamIORequest*> _queue;
    bool _closing = false;
    std::string _finalURL;
    // Used only on the stream's thread.
    LMHTTPConnection _connection;
    std::string _header;
    size_t _headerOffset = 0;
    int64_t _remaining = -1;
};

}  // namespace

OSStatus LMHTTPParseRequestText(const char* text, size_t length, char* method, size_t methodSize, char* target,
                                size_t targetSize, char* version, size_t versionSize, size_t* headerOffset,
                                size_t* headerLength, size_t* bodyOffset, size_t* bodyLength) {
    if (!text || !method || !target || !version || !headerOffset || !headerLength || !bodyOffset || !bodyLength)
        return kLMParamErr;
    std::string_view all(text, length);
    size_t firstSpace = all.find(' ');
    size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : all.find(' ', firstSpace + 1);
    size_t lineEnd = all.find("\r\n");
    if (secondSpace == std::string_view::npos || lineEnd == std::string_view::npos || secondSpace > lineEnd)
        return kLMParamErr;
    auto copy = [](std::string_view token, char* out, size_t size) {
        if (token.empty() || token.size() >= size) return false;
        std::memcpy(out, token.data(), token.size());
        out[token.size()] = 0;
        return true;
    };
    if (!copy(all.substr(0, firstSpace), method, methodSize) ||
        !copy(all.substr(firstSpace + 1, secondSpace - firstSpace - 1), target, targetSize) ||
        !copy(all.substr(secondSpace + 1, lineEnd - secondSpace - 1), version, versionSize))
        return kLMParamErr;
    size_t headerStart = lineEnd + 2;
    // A request without any field has its empty line right after the request line.
    size_t blank = all.substr(headerStart, 2) == "\r\n" ? headerStart : all.find("\r\n\r\n", headerStart);
    if (blank == std::string_view::npos) return kLMParamErr;
    size_t headerEnd = blank == headerStart ? headerStart + 2 : blank + 4;
    *headerOffset = headerStart;
    *headerLength = headerEnd - headerStart;
    *bodyOffset = headerEnd;
    *bodyLength = length - headerEnd;
    return kLMNoErr;
}

OSStatus LMStreamURLOpen(const char* address, uint32_t length, uint32_t flags, LMStreamBackend** backend) {
    *backend = nullptr;
    std::string text(address, length);
    if (text.find("://") == std::string::npos) text = "http://" + text;
    auto* urlBackend = new (std::nothrow) URLBackend(asHTTP(text), flags);
    if (!urlBackend) return kLMMemFullErr;
    OSStatus status = urlBackend->open();
    if (status != kLMNoErr) {
        delete urlBackend;
        return status;
    }
    *backend = urlBackend;
    return kLMNoErr;
}
