#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class KRXJSContext;
class QVURLConnectionRequest;

// "lmrs.QVURLConnectionRequest": sends request properties through the store framework and hands
// the answer to the script object's "onRequestDidFinish" (body, error). The script object is kept
// from the collector while a request is in flight.
class KRXJSQVURLConnectionRequest final : public pf::Object, public KRXJSObject {
public:
    static constexpr const char* kClassName = "QVURLConnectionRequest";

    static JSObjectRef addConstructorInContext(JSContextRef js);
    static KRXJSQVURLConnectionRequest* fromJSValue(JSContextRef js, JSValueRef value);

    // Inside the context: protects the script object once and starts the store request on the
    // main thread. Each call sends the request again; the object is let go with the last answer.
    void start(JSContextRef js);

    const pf::Ref<QVURLConnectionRequest>& qvConnectionRequest() const { return _qvConnectionRequest; }
    const pf::Ref<KRXJSContext>& krxContext() const { return _krxContext; }
    bool isJSObjectProtected() const { return _isJSObjectProtected; }
    JSObjectRef jsObjectRef() const override { return _jsObject; }
    void _jsFinalize() override { _jsObject = nullptr; }

    KRXJSQVURLConnectionRequest(pf::Ref<KRXJSContext> context, pf::Ref<QVURLConnectionRequest> request);

    // Inside the context, with the store's answer: calls "onRequestDidFinish" and, with the last
    // answer out, lets the script object go.
    void _requestDidFinish(JSContextRef js, const pf::Bytes& body, bool hasResponse, const pf::Ref<pf::Error>& error);

    JSObjectRef _jsObject = nullptr;

private:
    ~KRXJSQVURLConnectionRequest() override;

    pf::Ref<QVURLConnectionRequest> _qvConnectionRequest;
    pf::Ref<KRXJSContext> _krxContext;
    bool _isJSObjectProtected = false;
    // Inside the context only.
    size_t _requestsInFlight = 0;
};
