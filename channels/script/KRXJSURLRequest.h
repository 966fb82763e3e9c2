#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>
#include <string>

namespace pf {
class URL;
class URLRequest;
}

// The script object "krx.onGenerateRequest" gets for a request the channel builds itself:
// setRequestHeader(name, value) and a url that may move only within the same origin. What the
// script changes goes straight into the request the caller then sends.
class KRXJSURLRequest final : public pf::Object, public KRXJSObject {
public:
    // Null when the engine refuses the class.
    static pf::Ref<KRXJSURLRequest> initWithContextUrlRequest(JSContextRef js, std::shared_ptr<pf::URLRequest> request);

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void setJsObjectRef(JSObjectRef object) { _jsObjectRef = object; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }
    const std::shared_ptr<pf::URLRequest>& urlRequest() const { return _urlRequest; }
    void setUrlRequest(std::shared_ptr<pf::URLRequest> request) { _urlRequest = std::move(request); }

    explicit KRXJSURLRequest(std::shared_ptr<pf::URLRequest> request);

private:
    ~KRXJSURLRequest() override;

    JSObjectRef _jsObjectRef = nullptr;
    std::shared_ptr<pf::URLRequest> _urlRequest;
};

// What both decoration objects share.
namespace KRXJSRequestDecoration {
// Whether a request at `current` may move to `next`: same scheme, the same host as written
// (letter case counts) and the same port (the written one, else the scheme's).
bool mayMoveTo(const pf::URL& current, const pf::URL& next);
// The script function setRequestHeader(name, value): checks its arguments, refusing with the
// text thrown and logged under "FEED_PARSER", and hands the pair to `set`.
JSValueRef setRequestHeader(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception,
                            const std::function<void(const std::string& name, const std::string& value)>& set);
// The url setter: a string naming a place the request may move to goes to `move`; anything
// else is not handled.
bool setURL(JSContextRef js, JSValueRef value, const pf::URL& current, const std::function<void(pf::URL)>& move);
// An engine class without a name over the two members.
JSClassRef makeClass(JSObjectCallAsFunctionCallback setRequestHeader, JSObjectGetPropertyCallback getURL,
                     JSObjectSetPropertyCallback setURL);
}  // namespace KRXJSRequestDecoration
