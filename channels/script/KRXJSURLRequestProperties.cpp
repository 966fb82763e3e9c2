/*
 * Puts the decoration object over QVMutableURLRequestProperties. The callbacks here only find the
 * properties behind the script object and write to them; argument checks, the same-origin rule and
 * the engine class come from KRXJSRequestDecoration, so a change there affects both kinds of
 * request.
 */
#include "channels/script/KRXJSURLRequestProperties.h"

#include "channels/script/KRXJSURLRequest.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/QVURLRequestProperties.h"

namespace {

KRXJSURLRequestProperties* wrapperOf(JSObjectRef object) {
    return dynamic_cast<KRXJSURLRequestProperties*>(static_cast<pf::Object*>(JSObjectGetPrivate(object)));
}

JSValueRef setRequestHeader(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    // Stays null when the object has no wrapper; the arguments are then still checked, but the
    // header goes nowhere.
    pf::Ref<QVMutableURLRequestProperties> properties;
    if (KRXJSURLRequestProperties* wrapper = wrapperOf(self)) properties = wrapper->requestProperties();
    return KRXJSRequestDecoration::setRequestHeader(js, count, arguments, exception,
                                                    [properties](const std::string& name, const std::string& value) {
                                                        if (properties) properties->setValueForHTTPHeaderField(value, name);
                                                    });
}

JSValueRef getURL(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXJSURLRequestProperties* wrapper = wrapperOf(self);
    if (!wrapper || !wrapper->requestProperties()) return JSValueMakeUndefined(js);
    return KRXJSValueMakeString(js, wrapper->requestProperties()->url().absoluteString());
}

bool setURL(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef*) {
    KRXJSURLRequestProperties* wrapper = wrapperOf(self);
    // Without properties the read above gives undefined and the set reports itself as not handled.
    if (!wrapper || !wrapper->requestProperties()) return false;
    pf::Ref<QVMutableURLRequestProperties> properties = wrapper->requestProperties();
    // The url is read at each set, so a second move is judged against the result of the first. As
    // a move keeps scheme, host and port, a chain of them cannot leave the origin.
    return KRXJSRequestDecoration::setURL(js, value, properties->url(),
                                          [properties](pf::URL url) { properties->setURL(std::move(url)); });
}

}  // namespace

KRXJSURLRequestProperties::KRXJSURLRequestProperties(pf::Ref<QVMutableURLRequestProperties> properties)
    : _requestProperties(std::move(properties)) {}
KRXJSURLRequestProperties::~KRXJSURLRequestProperties() = default;

// Defined here because the header only forward-declares the properties type.
void KRXJSURLRequestProperties::setRequestProperties(pf::Ref<QVMutableURLRequestProperties> properties) {
    _requestProperties = std::move(properties);
}

pf::Ref<KRXJSURLRequestProperties> KRXJSURLRequestProperties::initWithContextRequestProperties(
    JSContextRef js, pf::Ref<QVMutableURLRequestProperties> properties) {
    // The wrapper is not made without properties, though setRequestProperties can still clear them
    // later, hence the null checks in the callbacks.
    if (!js || !properties) return nullptr;
    JSClassRef jsClass = KRXJSRequestDecoration::makeClass(setRequestHeader, getURL, setURL);
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSURLRequestProperties>(std::move(properties));
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    // Released before the check below, so that a failed object does not leak the class.
    JSClassRelease(jsClass);
    if (!wrapper->_jsObjectRef) return nullptr;
    return wrapper;
}
