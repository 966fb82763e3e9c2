#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pf {

// One HTTP/1.x request or response: start line, header fields and body. A message is built by
// its maker (a request with method, URL and version) or filled from received bytes with
// appendBytes(), which parses the start line and the header once they are complete and keeps
// what follows as the body. Received bytes are outside input: a malformed or oversized header
// makes appendBytes() fail and leaves the message unusable, never asserts.
class HTTPMessage final : public Object {
public:
    static Ref<HTTPMessage> createRequest(std::string method, std::string url, std::string version = "HTTP/1.1");
    static Ref<HTTPMessage> createResponse(int statusCode, std::string statusDescription,
                                           std::string version = "HTTP/1.1");
    // An empty message that appendBytes() fills.
    static Ref<HTTPMessage> createEmpty(bool isRequest);

    // The largest header a received message may have.
    static constexpr size_t kMaximumHeaderLength = 65536;

    bool isRequest() const { return _isRequest; }
    const std::string& version() const { return _version; }
    const std::string& requestMethod() const { return _method; }
    const std::string& requestURL() const { return _url; }
    // 0 for a request or before the header is complete.
    int responseStatusCode() const { return _statusCode; }
    const std::string& responseStatusDescription() const { return _statusDescription; }

    // Field names compare without regard to case; the first spelling set is kept.
    std::optional<std::string> headerFieldValue(std::string_view name) const;
    // A dictionary of name to value.
    Value allHeaderFields() const;
    // An empty optional removes the field.
    void setHeaderFieldValue(std::string_view name, std::optional<std::string> value);

    const Bytes& body() const { return _body; }
    void setBody(Bytes body) { _body = std::move(body); }

    // Adds received bytes: header bytes until the blank line, then body bytes. False when the
    // header is malformed or too long (the message then takes no more bytes).
    [[nodiscard]] bool appendBytes(const uint8_t* bytes, size_t length);
    bool isHeaderComplete() const { return _headerComplete; }

    // Start line, header fields and CR LF, then the body.
    Bytes serializedMessage() const;

    std::string description() const override;

private:
    explicit HTTPMessage(bool isRequest);
    ~HTTPMessage() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);

    [[nodiscard]] bool parseHeader(std::string_view header);
    // Where the field of that name stands in _fields, or none.
    std::optional<size_t> fieldIndex(std::string_view name) const;
    void reindexFields();

    bool _isRequest;
    bool _headerComplete = false;
    bool _failed = false;
    std::string _version;
    std::string _method;
    std::string _url;
    int _statusCode = 0;
    std::string _statusDescription;
    std::vector<std::pair<std::string, std::string>> _fields;
    // ASCII-lower-cased name -> index in _fields, so a header of thousands of fields parses in
    // linear time.
    std::unordered_map<std::string, size_t> _fieldIndex;
    std::string _pendingHeader;
    Bytes _body;
};

}  // namespace pf
