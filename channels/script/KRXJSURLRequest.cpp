/*
 * Lets a script decorate an outgoing request by setting headers and changing its url. The engine
 * callbacks find the wrapper behind the script object and pass the work to KRXJSRequestDecoration,
 * which checks the input and writes through a function it is given. That split lets
 * KRXJSURLRequestProperties apply the same rules to another kind of request. Changes land in the
 * shared pf::URLRequest at once, so the script has to run before the request is sent.
 */
#include "channels/script/KRXJSURLRequest.h"

#include "platform/base/Format.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr const char* kFeedParserLogComponent = "FEED_PARSER";

// A written port wins, else the scheme decides: http without a port and http with port 80 both
// give 80. Other schemes without a port give -1 and so compare equal to each other.
int effectivePort(const pf::URL& url) {
    if (url.port() >= 0) return url.port();
    if (url.scheme() == "http") return 80;
    if (url.scheme() == "https") return 443;
    return -1;
}

KRXJSURLRequest* wrapperOf(JSObjectRef object) {
    return dynamic_cast<KRXJSURLRequest*>(static_cast<pf::Object*>(JSObjectGetPrivate(object)));
}

JSValueRef setRequestHeader(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    // A missing wrapper is not refused: the arguments are still checked and can throw, and then
    // the pair is dropped.
    KRXJSURLRequest* wrapper = wrapperOf(self);
    return KRXJSRequestDecoration::setRequestHeader(js, count, arguments, exception,
                                                    [wrapper](const std::string& name, const std::string& value) {
                                                        // The setter takes the value first and the name
                                                        // second, the reverse of the script's order.
                                                        if (wrapper && wrapper->urlRequest())
                                                            wrapper->urlRequest()->setValueForHTTPHeaderField(value, name);
                                                    });
}

JSValueRef getURL(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXJSURLRequest* wrapper = wrapperOf(self);
    if (!wrapper || !wrapper->urlRequest()) return JSValueMakeUndefined(js);
    return KRXJSValueMakeString(js, wrapper->urlRequest()->url().absoluteString());
}

bool setURL(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*) {
    KRXJSURLRequest* wrapper = wrapperOf(self);
    // False tells the engine that the set was not handled here.
    if (!wrapper || !wrapper->urlRequest()) return false;
    std::shared_ptr<pf::URLRequest> request = wrapper->urlRequest();
    return KRXJSRequestDecoration::setURL(js, value, request->url(), [request](pf::URL url) { request->setURL(std::move(url)); });
}

}  // namespace

namespace KRXJSRequestDecoration {

bool mayMoveTo(const pf::URL& current, const pf::URL& next) {
    // An empty host is refused up front, or two addresses without hosts would count as the same
    // place.
    if (!current || !next || next.host().empty()) return false;
    // From https without a port, the same host with port 443 written passes (443 on both sides);
    // port 8443 or a change to http does not.
    return next.scheme() == current.scheme() && next.host() == current.host() && effectivePort(next) == effectivePort(current);
}

JSValueRef setRequestHeader(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception,
                            const std::function<void(const std::string& name, const std::string& value)>& set) {
    // Logs and throws the same text; the null it returns is the callback's result.
    auto refuse = [&](const std::string& text) -> JSValueRef {
        _KRXLog(3, kFeedParserLogComponent, "%@", text);
        if (exception) *exception = KRXJSExceptionFromString(js, text);
        return nullptr;
    };
    // Has to come before the conversions, which read arguments[0] and arguments[1].
    if (count != 2) return refuse("setRequestHeader did not receive 2 arguments");
    std::optional<std::string> name = KRXYXStringFromJSValue(js, arguments[0]);
    std::optional<std::string> value = KRXYXStringFromJSValue(js, arguments[1]);
    // Both are converted before either is judged, so the message shows the pair: a good name "A"
    // with a failed value reads "(A = (null))".
    if (!name || !value)
        return refuse(pf::format("setRequestHeader contained nil header name or value (%@ = %@)", name.value_or("(null)"),
                                 value.value_or("(null)")));
    set(*name, *value);
    return JSValueMakeUndefined(js);
}

bool setURL(JSContextRef js, JSValueRef value, const pf::URL& current, const std::function<void(pf::URL)>& move) {
    // Only a string primitive is taken; numbers and objects are not turned into text.
    if (!JSValueIsString(js, value)) return false;
    std::optional<std::string> text = KRXYXStringFromJSValue(js, value);
    if (!text) return false;
    pf::URL next = pf::URL::URLWithString(*text);
    // The text is parsed without a base, so a relative path has no host and is refused here.
    if (!mayMoveTo(current, next)) return false;
    move(std::move(next));
    return true;
}

JSClassRef makeClass(JSObjectCallAsFunctionCallback setRequestHeader, JSObjectGetPropertyCallback getURL,
                     JSObjectSetPropertyCallback setURL) {
    // These tables can be locals, filled from the parameters, because JSClassCreate copies the
    // entries before it returns.
    const JSStaticValue values[] = {{"url", getURL, setURL, kJSPropertyAttributeNone}, {nullptr, nullptr, nullptr, 0}};
    const JSStaticFunction functions[] = {{"setRequestHeader", setRequestHeader, kJSPropertyAttributeNone},
                                          {nullptr, nullptr, 0}};
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.staticValues = values;
    definition.staticFunctions = functions;
    definition.finalize = KRXJSFinalizePrivateData;
    return JSClassCreate(&definition);
}

}  // namespace KRXJSRequestDecoration

KRXJSURLRequest::KRXJSURLRequest(std::shared_ptr<pf::URLRequest> request) : _urlRequest(std::move(request)) {}
KRXJSURLRequest::~KRXJSURLRequest() = default;

pf::Ref<KRXJSURLRequest> KRXJSURLRequest::initWithContextUrlRequest(JSContextRef js, std::shared_ptr<pf::URLRequest> request) {
    if (!js || !request) return nullptr;
    // A new class is made for each wrapper, and this function owns that reference until the
    // release below.
    JSClassRef jsClass = KRXJSRequestDecoration::makeClass(setRequestHeader, getURL, setURL);
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSURLRequest>(std::move(request));
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    // A made object keeps its class alive by itself, so our reference goes whether or not the
    // object was made.
    JSClassRelease(jsClass);
    if (!wrapper->_jsObjectRef) return nullptr;
    return wrapper;
}
