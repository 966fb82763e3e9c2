#include "channels/script/KRXJSQVURLRequestProperties.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"

#include <optional>
#include <string>

namespace {

constexpr const char* kDeviceIdentifierField = "X-Guid";

JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

bool refuse(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return false;
}

JSClassRef propertiesClass();

QVMutableURLRequestProperties* propertiesOf(JSContextRef js, JSObjectRef object) {
    KRXJSQVURLRequestProperties* wrapper = KRXJSQVURLRequestProperties::fromJSValue(js, object);
    return wrapper ? wrapper->requestProperties().get() : nullptr;
}

// The value as a native string, or the exception "<name> expected string argument but got <class>".
std::optional<std::string> stringArgument(JSContextRef js, JSValueRef value, const char* name, JSValueRef* exception) {
    pf::Value converted = KRXYXObjectFromJSValue(js, value, nullptr);
    if (!converted.isString()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ expected string argument but got %@", name, converted.typeName());
        return std::nullopt;
    }
    return converted.stringValue();
}

JSValueRef getURL(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties || !properties->url()) return JSValueMakeUndefined(js);
    return KRXJSValueMakeString(js, properties->url().absoluteString());
}

bool setURL(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef* exception) {
    KRXJSQVURLRequestProperties* wrapper = KRXJSQVURLRequestProperties::fromJSValue(js, self);
    if (!wrapper) return false;
    JSValueRef thrown = nullptr;
    std::optional<std::string> text = stringArgument(js, value, "url", &thrown);
    if (!text) return refuse(exception, thrown);
    if (text->empty()) return refuse(exception, KRXJSExceptionFromFormatString(js, "%@ must use non-empty string", "url"));
    wrapper->setURL(*text);
    return true;
}

JSValueRef getAllowedRetryCount(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    return properties ? JSValueMakeNumber(js, properties->maximumRetryCount()) : JSValueMakeUndefined(js);
}

bool setAllowedRetryCount(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef* exception) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties) return false;
    pf::Value converted = KRXYXObjectFromJSValue(js, value, nullptr);
    if (!converted.isInteger() && !converted.isReal())
        return refuse(exception, KRXJSExceptionFromFormatString(js, "%@ expected number argument but got %@", "allowedRetryCount",
                                                                converted.typeName()));
    // A count beyond what an int holds is no count a script means; it is clamped.
    const double count = converted.doubleValue();
    properties->setMaximumRetryCount(count <= 0 ? 0 : count >= 1e9 ? 1000000000 : int(count));
    return true;
}

JSValueRef getBody(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties || properties->httpBody().empty()) return JSValueMakeUndefined(js);
    std::string text(properties->httpBody().begin(), properties->httpBody().end());
    if (!pf::isValidUTF8(text)) return JSValueMakeUndefined(js);
    return KRXJSValueMakeString(js, text);
}

bool setBody(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef* exception) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties) return false;
    JSValueRef thrown = nullptr;
    std::optional<std::string> text = stringArgument(js, value, "body", &thrown);
    if (!text) return refuse(exception, thrown);
    properties->setHTTPBody(pf::Bytes(text->begin(), text->end()));
    return true;
}

JSValueRef getHeaders(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties) return JSValueMakeUndefined(js);
    return KRXJSValueFromYXObject(js, properties->httpHeaders().dictionary(), exception);
}

JSValueRef getMethod(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    return properties ? KRXJSValueMakeString(js, properties->httpMethod()) : JSValueMakeUndefined(js);
}

bool setMethod(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef* exception) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties) return false;
    JSValueRef thrown = nullptr;
    std::optional<std::string> text = stringArgument(js, value, "method", &thrown);
    if (!text) return refuse(exception, thrown);
    properties->setHTTPMethod(*text);
    return true;
}

JSValueRef getIsLumoraStore(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    return properties ? JSValueMakeBoolean(js, properties->isLumoraStoreRequest()) : JSValueMakeUndefined(js);
}

bool setIsLumoraStore(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef value, JSValueRef* exception) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties) return false;
    pf::Value converted = KRXYXObjectFromJSValue(js, value, nullptr);
    if (!converted.isNumber())
        return refuse(exception, KRXJSExceptionFromFormatString(js, "%@ expected number or bool argument but got %@", "isLumoraStore",
                                                                converted.typeName()));
    properties->setLumoraStoreRequest(converted.boolValue());
    return true;
}

JSValueRef getParameters(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (!properties) return JSValueMakeUndefined(js);
    return KRXJSValueFromYXObject(js, properties->requestParameters(), exception);
}

// What setRequestHeader and setRequestParameter share: the checks, then `apply` with the name
// and the value (none to remove).
template <typename Apply>
JSValueRef setPair(JSContextRef js, JSObjectRef function, JSObjectRef self, size_t count, const JSValueRef arguments[],
                   JSValueRef* exception, Apply apply) {
    std::string name = KRXJSGetYXString(js, function, "name").value_or("");
    if (name.empty()) name = "function";
    if (count != 2) return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 2 arguments but got %zu", name, count));
    pf::Value field = KRXYXObjectFromJSValue(js, arguments[0], nullptr);
    if (!field.isString())
        return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected argument[0] to be a string but got %@", name,
                                                               field.typeName()));
    pf::Value value = KRXYXObjectFromJSValue(js, arguments[1], nullptr);
    if (!value.isNull() && !value.isString())
        return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected argument[1] to be a string but got %@", name,
                                                               value.typeName()));
    QVMutableURLRequestProperties* properties = propertiesOf(js, self);
    if (properties) apply(*properties, field.stringValue(), value.isNull() ? std::nullopt : std::optional(value.stringValue()));
    return JSValueMakeUndefined(js);
}

JSValueRef setRequestHeader(JSContextRef js, JSObjectRef function, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    return setPair(js, function, self, count, arguments, exception,
                   [](QVMutableURLRequestProperties& properties, const std::string& name, const std::optional<std::string>& value) {
                       pf::HTTPHeaderFields headers = properties.httpHeaders();
                       if (value) {
                           headers.set(name, *value);
                       } else {
                           headers.remove(name);
                       }
                       properties.setHTTPHeaders(std::move(headers));
                   });
}

JSValueRef setRequestParameter(JSContextRef js, JSObjectRef function, JSObjectRef self, size_t count,
                               const JSValueRef arguments[], JSValueRef* exception) {
    return setPair(js, function, self, count, arguments, exception,
                   [](QVMutableURLRequestProperties& properties, const std::string& name, const std::optional<std::string>& value) {
                       pf::Value parameters = properties.requestParameters();
                       if (!parameters.isDictionary()) parameters = pf::Value::dictionary();
                       if (value) {
                           parameters.setObjectForKey(*value, name);
                       } else {
                           parameters.removeObjectForKey(name);
                       }
                       properties.setRequestParameters(std::move(parameters));
                   });
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    const char* className = KRXJSQVURLRequestProperties::kClassName;
    if (count != 1) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected 1 argument but got %zu", className, count);
        return nullptr;
    }
    pf::Value url = KRXYXObjectFromJSValue(js, arguments[0], nullptr);
    if (!url.isString()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected string argument but got %@", className, url.typeName());
        return nullptr;
    }
    if (url.stringValue().empty()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ must use non-empty string", className);
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(className) : nullptr;
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSQVURLRequestProperties>(context, pf::make<QVMutableURLRequestProperties>());
    wrapper->setURL(url.stringValue());
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    return wrapper->_jsObjectRef;
}

JSClassRef propertiesClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"url", getURL, setURL, kJSPropertyAttributeNone},
            {"allowedRetryCount", getAllowedRetryCount, setAllowedRetryCount, kJSPropertyAttributeNone},
            {"body", getBody, setBody, kJSPropertyAttributeNone},
            {"headers", getHeaders, nullptr, kJSPropertyAttributeReadOnly},
            {"method", getMethod, setMethod, kJSPropertyAttributeNone},
            {"isLumoraStore", getIsLumoraStore, setIsLumoraStore, kJSPropertyAttributeNone},
            {"parameters", getParameters, nullptr, kJSPropertyAttributeReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"setRequestHeader", setRequestHeader, kJSPropertyAttributeNone},
            {"setRequestParameter", setRequestParameter, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSQVURLRequestProperties::kClassName;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSQVURLRequestProperties::KRXJSQVURLRequestProperties(pf::Ref<KRXJSContext> context,
                                                         pf::Ref<QVMutableURLRequestProperties> properties)
    : _qvRequestProperties(std::move(properties)), _krxContext(std::move(context)) {}

KRXJSQVURLRequestProperties::~KRXJSQVURLRequestProperties() = default;

JSObjectRef KRXJSQVURLRequestProperties::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = propertiesClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

KRXJSQVURLRequestProperties* KRXJSQVURLRequestProperties::fromJSValue(JSContextRef js, JSValueRef value) {
    return KRXJSObjectGetPrivate<KRXJSQVURLRequestProperties>(js, value, propertiesClass());
}

void KRXJSQVURLRequestProperties::setURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    _qvRequestProperties->setURL(url);
    pf::HTTPHeaderFields headers = _qvRequestProperties->httpHeaders();
    const std::string identifier = QVDevice::currentDevice()->uniqueDeviceIdentifier();
    const bool toStore = url && url.scheme() == "https" && QVURLBag::URLBagForContext()->isTrustedStoreURL(url);
    if (toStore && !identifier.empty()) {
        headers.set(kDeviceIdentifierField, identifier);
    } else if (headers.value(kDeviceIdentifierField) == identifier) {
        headers.remove(kDeviceIdentifierField);
    }
    _qvRequestProperties->setHTTPHeaders(std::move(headers));
}
