#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class KRXJSContext;
namespace pf {
class HTTPURLResponse;
class URL;
}

// Hands over, once, the block answering the header fields of store requests. Kept for the life
// of the process; channels cannot reach the store front's additions themselves.
void KRXJSXMLHttpRequestSetStoreHeadersProvider(std::function<pf::Value()> provider);

// Installs the "XMLHttpRequest" row of every script context and the request objects that
// "krx.onGenerateRequest" decorates. Idempotent.
void KRXInstallScriptNetworking();

// The native side of a script's XMLHttpRequest: an ordinary request loads through a URL
// connection, a store request through the document loader. Everything here runs inside the
// context's execution; connection and store callbacks only queue work into it.
class KRXJSXMLHttpRequest final : public pf::Object, public KRXJSObject, public pf::URLConnectionDelegate {
public:
    static constexpr uint32_t kUnsent = 0;
    static constexpr uint32_t kOpened = 1;
    static constexpr uint32_t kHeadersReceived = 2;
    static constexpr uint32_t kLoading = 3;
    static constexpr uint32_t kDone = 4;
    // The most bytes one response may bring; more fails the load.
    static constexpr size_t kMaximumResponseLength = 64 * 1024 * 1024;

    // Makes the class in this context, registers it under "XMLHttpRequest" and answers its
    // constructor (null when the engine refuses the class).
    static JSObjectRef registerClassInContext(JSContextRef js);

    // A request with a script object of its own (store requests come from here). Null when the
    // context has no XMLHttpRequest class or is not a channel context.
    static pf::Ref<KRXJSXMLHttpRequest> initWithContextIsStoreRequest(JSContextRef js, bool isStoreRequest);
    static pf::Ref<KRXJSXMLHttpRequest> initWithContextJsObject(JSContextRef js, JSObjectRef object);

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectWasFinalized(); }
    void _jsObjectWasFinalized();

    bool isStoreRequest() const { return _isStoreRequest; }
    uint32_t readyState() const { return _readyState; }
    uint32_t statusCode() const { return _statusCode; }
    const std::optional<std::string>& statusText() const { return _statusText; }
    const std::optional<pf::URLRequest>& urlRequest() const { return _urlRequest; }
    const pf::Ref<pf::URLConnection>& urlConnection() const { return _urlConnection; }
    const pf::Ref<pf::HTTPURLResponse>& urlResponse() const { return _urlResponse; }
    const pf::Bytes& receivedData() const { return _receivedData; }

    // The script functions' native halves; the script-side checks come first.
    void openWithMethodUrlAsyncUserPasswordJsContext(const std::optional<std::string>& method, const pf::URL& url,
                                                     bool async, JSContextRef js);
    void setRequestHeaderValue(const std::string& name, const std::string& value);
    void sendWithDataJsContext(const std::optional<std::string>& body, JSContextRef js);
    void abortWithContext(JSContextRef js);

    // Sets "readyState", "status" and "statusText" on the object, then calls its
    // "onreadystatechange" when asked.
    static void _immediateUpdateJSObjectState(JSContextRef js, JSObjectRef object, uint32_t readyState,
                                              uint32_t statusCode, const std::optional<std::string>& statusText,
                                              bool shouldCallOnReadyStateChange);
    void _unprotectAndUpdateJSObjectInContext(JSContextRef js);

    // Connection delegate: called on the shared delegate queue.
    void connectionDidReceiveResponse(pf::URLConnection& connection, const pf::Ref<pf::URLResponse>& response) override;
    void connectionDidReceiveData(pf::URLConnection& connection, const pf::Bytes& data) override;
    void connectionDidFailWithError(pf::URLConnection& connection, const pf::Ref<pf::Error>& error) override;
    void connectionDidFinishLoading(pf::URLConnection& connection) override;

    KRXJSXMLHttpRequest(pf::Ref<KRXJSContext> context, bool isStoreRequest);

private:
    ~KRXJSXMLHttpRequest() override;

    void update(JSContextRef js, bool notify);
    void protect(JSContextRef js);
    void sendStoreRequest(JSContextRef js);
    void sendOrdinaryRequest(JSContextRef js);
    void sendSynchronously(JSContextRef js);
    // Queues the work into the context; it runs only while the load of `connection` is current.
    void whileCurrent(pf::URLConnection& connection, std::function<void(JSContextRef js)> work);
    void failLoad(JSContextRef js);
    void clearLoad();

    const pf::Ref<KRXJSContext> _context;
    const bool _isStoreRequest;
    JSObjectRef _jsObjectRef = nullptr;
    bool _isObjectProtected = false;
    bool _async = true;
    uint32_t _readyState = kUnsent;
    uint32_t _statusCode = 0;
    std::optional<std::string> _statusText;
    std::optional<pf::URLRequest> _urlRequest;
    pf::Ref<pf::URLConnection> _urlConnection;
    pf::Ref<pf::HTTPURLResponse> _urlResponse;
    pf::Bytes _receivedData;
    // Bumped by every open, abort and send: a store answer for an earlier one is dropped.
    uint64_t _storeLoad = 0;
};
