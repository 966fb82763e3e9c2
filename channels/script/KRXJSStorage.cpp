#include "channels/script/KRXJSStorage.h"

#include "merchants/KRXFeedResource.h"
#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "merchants/KRXMerchant.h"

#include <array>
#include <string_view>

namespace {

constexpr const char* kStorageClassName = "KRXJSStorage";
constexpr std::array<std::string_view, 4> kFunctionNames = {"getItem", "setItem", "removeItem", "clear"};

bool isFunctionName(std::string_view name) {
    for (std::string_view function : kFunctionNames)
        if (function == name) return true;
    return false;
}

KRXJSStorage* storageOf(JSContextRef js, JSObjectRef object) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    return KRXJSObjectGetPrivate<KRXJSStorage>(js, object, context->classForName(kStorageClassName));
}

JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

// The native value a script value stores as, or none when it has none (functions and what the
// conversion refuses).
std::optional<pf::Value> storableValue(JSContextRef js, JSValueRef value) {
    if (JSValueIsObject(js, value) && JSObjectIsFunction(js, JSValueToObject(js, value, nullptr))) return std::nullopt;
    JSValueRef exception = nullptr;
    pf::Value converted = KRXYXObjectFromJSValue(js, value, &exception);
    if (exception) return std::nullopt;
    return converted;
}

JSValueRef getItem(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                   JSValueRef* exception) {
    if (count != 1) return raise(exception, KRXJSExceptionFromString(js, "Storage.getItem did not receive 1 argument"));
    std::optional<std::string> key = KRXYXStringFromJSValue(js, arguments[0]);
    if (!key) return raise(exception, KRXJSExceptionFromString(js, "Storage.getItem received nil key"));
    KRXJSStorage* storage = storageOf(js, thisObject);
    if (!storage) return JSValueMakeNull(js);
    return KRXJSValueFromYXObject(js, storage->resource().feedResourceNamed(*key), exception);
}

JSValueRef setItem(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                   JSValueRef* exception) {
    if (count != 2) return raise(exception, KRXJSExceptionFromString(js, "Storage.setItem did not receive 2 arguments"));
    std::optional<std::string> key = KRXYXStringFromJSValue(js, arguments[0]);
    if (!key) return raise(exception, KRXJSExceptionFromString(js, "Storage.setItem received nil key"));
    std::optional<pf::Value> value = storableValue(js, arguments[1]);
    if (!value)
        return raise(exception, KRXJSExceptionFromString(js, "Storage.setItem attempted to set unsupported object type as item value"));
    if (KRXJSStorage* storage = storageOf(js, thisObject)) storage->resource().setFeedResourceNamed(*value, *key);
    return JSValueMakeUndefined(js);
}

JSValueRef removeItem(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                      JSValueRef* exception) {
    if (count != 1) return raise(exception, KRXJSExceptionFromString(js, "Storage.removeItem did not receive 1 argument"));
    std::optional<std::string> key = KRXYXStringFromJSValue(js, arguments[0]);
    if (!key) return raise(exception, KRXJSExceptionFromString(js, "Storage.removeItem received nil key"));
    if (KRXJSStorage* storage = storageOf(js, thisObject)) storage->resource().setFeedResourceNamed(pf::Value(), *key);
    return JSValueMakeUndefined(js);
}

JSValueRef clear(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count, const JSValueRef[],
                 JSValueRef* exception) {
    if (count != 0) return raise(exception, KRXJSExceptionFromString(js, "Storage.clear called with incorrect number of arguments"));
    if (KRXJSStorage* storage = storageOf(js, thisObject)) storage->resource().clearFeedResources();
    return JSValueMakeUndefined(js);
}

// Any other name reads its stored value; an absent one falls through to the ordinary lookup,
// which reads undefined.
JSValueRef getProperty(JSContextRef js, JSObjectRef object, JSStringRef propertyName, JSValueRef* exception) {
    const std::string name = KRXYXStringFromJSString(propertyName);
    if (isFunctionName(name)) return nullptr;
    KRXJSStorage* storage = storageOf(js, object);
    if (!storage) return nullptr;
    pf::Value value = storage->resource().feedResourceNamed(name);
    if (value.isNull()) return nullptr;
    return KRXJSValueFromYXObject(js, value, exception);
}

bool setProperty(JSContextRef js, JSObjectRef object, JSStringRef propertyName, JSValueRef value, JSValueRef* exception) {
    const std::string name = KRXYXStringFromJSString(propertyName);
    if (isFunctionName(name)) {
        raise(exception, KRXJSExceptionFromFormatString(js, "cannot overwrite property Storage.%@", name));
        return true;
    }
    std::optional<pf::Value> stored = storableValue(js, value);
    if (!stored) {
        raise(exception, KRXJSExceptionFromFormatString(js, "Cannot store javascript object specified for key %@", name));
        return true;
    }
    if (KRXJSStorage* storage = storageOf(js, object)) storage->resource().setFeedResourceNamed(*stored, name);
    return true;
}

JSClassRef storageClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"getItem", getItem, kJSPropertyAttributeDontDelete},
            {"setItem", setItem, kJSPropertyAttributeDontDelete},
            {"removeItem", removeItem, kJSPropertyAttributeDontDelete},
            {"clear", clear, kJSPropertyAttributeDontDelete},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "Storage";
        definition.staticFunctions = functions;
        definition.getProperty = getProperty;
        definition.setProperty = setProperty;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSStorage::KRXJSStorage(pf::IRef<KRXReadWriteFeedResource> resource) : _resource(std::move(resource)) {}
KRXJSStorage::~KRXJSStorage() = default;

pf::Ref<KRXJSStorage> KRXJSStorage::initWithContextJsContextResource(KRXJSContext& context, JSContextRef js,
                                                                     pf::IRef<KRXReadWriteFeedResource> resource) {
    if (!js || !resource) return nullptr;
    JSClassRef jsClass = storageClass();
    if (!jsClass) return nullptr;
    context.setClassForName(jsClass, kStorageClassName);
    auto storage = pf::make<KRXJSStorage>(std::move(resource));
    storage->_jsObjectRef = KRXJSObjectMake(js, jsClass, storage);
    if (!storage->_jsObjectRef) return nullptr;
    return storage;
}

pf::IRef<KRXReadWriteFeedResource> KRXJSStorage::localResourceOf(const pf::Ref<KRXMerchant>& merchant) {
    if (!merchant) return nullptr;
    return pf::IRef<KRXReadWriteFeedResource>(merchant, static_cast<KRXReadWriteFeedResource*>(merchant.get()));
}

pf::IRef<KRXReadWriteFeedResource> KRXJSStorage::sessionResourceOf(const pf::Ref<KRXMerchant>& merchant) {
    if (!merchant) return nullptr;
    return pf::IRef<KRXReadWriteFeedResource>(merchant->sessionResource());
}
