#include "Duzuraz/KRXJSDuzuraz.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "channels/script/KRXJSContext.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "ui/widgets/KRXBlockNotificationHandler.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The name the channel's script has always seen; the class is this object's own, apart from the
// player's class of the same name, and is not entered in the context's class registry so that the
// player's entry stays.
constexpr const char* kClassName = "KRXPlayer";
constexpr int kMaximumUserInfoDepth = 32;

JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

// A conversion's own exception stands for the argument's.
bool convertArgument(JSContextRef js, JSValueRef argument, pf::Value* converted, JSValueRef* exception) {
    JSValueRef failure = nullptr;
    *converted = KRXYXObjectFromJSValue(js, argument, &failure);
    if (!failure) return true;
    raise(exception, failure);
    return false;
}

// The callback, always the last argument and examined last; null after raising.
JSObjectRef callbackArgument(JSContextRef js, const char* function, JSValueRef argument, JSValueRef* exception) {
    if (!JSValueIsObject(js, argument)) {
        raise(exception, KRXJSExceptionFromFormatString(
                             js, "%@ expected argument be a callback function but it's not even an object.", function));
        return nullptr;
    }
    JSObjectRef callback = JSValueToObject(js, argument, nullptr);
    if (!callback || !JSObjectIsFunction(js, callback)) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected argument to be a callback function but it's not.", function));
        return nullptr;
    }
    return callback;
}

void callCallback(JSContextRef js, const char* function, JSObjectRef callback, JSValueRef first, JSValueRef second) {
    const JSValueRef arguments[] = {first, second};
    JSValueRef exception = nullptr;
    JSObjectCallAsFunction(js, callback, nullptr, 2, arguments, &exception);
    if (exception)
        _KRXLog(3, kKRXJSLogComponent, "Exception calling %@ callback. %@", function, KRXYXStringFromException(js, exception));
}

// In an evaluation of the context (none once it is gone): the callback gets (name, information).
// The information may hold account details, so no line logged here carries it.
void deliverNotification(const pf::Weak<KRXJSContext>& weakContext, JSObjectRef callback, const char* function,
                         std::string name, pf::Value userInfo) {
    pf::Ref<KRXJSContext> context = weakContext.strongRef();
    if (!context) return;
    context->evaluate([callback, function, name = std::move(name), userInfo = std::move(userInfo)](JSContextRef js) {
        JSValueRef exception = nullptr;
        JSValueRef nameValue = KRXJSValueFromYXObject(js, pf::Value(name), &exception);
        if (exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception converting %@ notification name to JavaScript string.", function);
        } else {
            JSValueRef information = KRXJSValueFromYXObject(js, DuzurazScriptValueFromUserInfo(userInfo), &exception);
            if (exception) {
                _KRXLog(3, kKRXJSLogComponent, "Exception converting %@ userInfo to JavaScript object.", function);
            } else {
                _KRXLog(3, kKRXSystemLog, "Duzuraz executing %@ callback. %@", function, name);
                callCallback(js, function, callback, nameValue, information);
            }
        }
        JSValueUnprotect(js, callback);
    });
}

// A request the facade answers with one of two notifications.
struct NotificationRequest {
    const char* function;
    const char* success;
    const char* failure;
    bool facadeIsSender;
    std::function<void(Duzuraz& facade)> call;
};

JSValueRef startNotificationRequest(JSContextRef js, JSObjectRef callback, NotificationRequest request) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return JSValueMakeUndefined(js);
    JSValueProtect(js, callback);
    pf::Weak<KRXJSContext> weakContext(context);
    context->addPostEvaluateBlock([weakContext, callback, request = std::move(request)] {
        pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
        // The listener keeps itself through its block until the first notification, of either
        // name; then it lets go of the block and hears nothing more.
        auto listener = pf::make<KRXBlockNotificationHandler>();
        const char* function = request.function;
        listener->setBlock([listener, weakContext, callback, function](pf::Notification* notification) {
            deliverNotification(weakContext, callback, function, notification->name(), notification->userInfo());
            listener->setBlock(nullptr);
            listener->stopObservingAll();
        });
        const pf::Object* sender = request.facadeIsSender ? facade.get() : nullptr;
        listener->startObservingNotificationNameObject(request.success, sender);
        listener->startObservingNotificationNameObject(request.failure, sender);
        request.call(*facade);
    });
    return JSValueMakeUndefined(js);
}

// Converts the argument and checks it is a dictionary; the message names the value's kind.
bool dictionaryArgument(JSContextRef js, JSValueRef argument, const char* format, const char* function, pf::Value* out,
                        JSValueRef* exception) {
    if (!convertArgument(js, argument, out, exception)) return false;
    if (out->isDictionary()) return true;
    if (function)
        raise(exception, KRXJSExceptionFromFormatString(js, format, function, out->typeName()));
    else
        raise(exception, KRXJSExceptionFromFormatString(js, format, out->typeName()));
    return false;
}

bool stringArgument(JSContextRef js, JSValueRef argument, const char* format, std::string* out, JSValueRef* exception) {
    pf::Value converted;
    if (!convertArgument(js, argument, &converted, exception)) return false;
    if (converted.isString()) {
        *out = converted.stringValue();
        return true;
    }
    raise(exception, KRXJSExceptionFromFormatString(js, format, converted.typeName()));
    return false;
}

JSValueRef loginWithTokens(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                           JSValueRef* exception) {
    if (count != 2) return raise(exception, KRXJSExceptionFromFormatString(js, "loginWithTokens expected 2 arguments but got %zu", count));
    pf::Value tokens;
    if (!dictionaryArgument(js, arguments[0], "loginWithTokens expected argument 1 to be a dictionary but got a %@", nullptr,
                            &tokens, exception))
        return nullptr;
    JSObjectRef callback = callbackArgument(js, "loginWithTokens", arguments[1], exception);
    if (!callback) return nullptr;
    return startNotificationRequest(js, callback,
                                    {"loginWithTokens", DuzurazDidLoginWithTokensNotification,
                                     DuzurazDidFailLoginWithTokensNotification, true,
                                     [tokens](Duzuraz& facade) { facade.loginWithTokens(tokens); }});
}

JSValueRef loginWithCredentials(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                                JSValueRef* exception) {
    if (count != 3)
        return raise(exception, KRXJSExceptionFromFormatString(js, "loginWithCredentials expected 3 arguments but got %zu", count));
    std::string user, password;
    if (!stringArgument(js, arguments[0], "loginWithCredentials expected argument 1 to be a string but got a %@", &user, exception) ||
        !stringArgument(js, arguments[1], "loginWithCredentials expected argument 2 to be a string but got a %@", &password,
                        exception))
        return nullptr;
    JSObjectRef callback = callbackArgument(js, "loginWithCredentials", arguments[2], exception);
    if (!callback) return nullptr;
    return startNotificationRequest(js, callback,
                                    {"loginWithCredentials", DuzurazDidLoginNotification, DuzurazDidFailLoginNotification, true,
                                     [user, password](Duzuraz& facade) { facade.loginPassword(user, password); }});
}

JSValueRef loginRequired(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                         JSValueRef* exception) {
    if (count != 1) return raise(exception, KRXJSExceptionFromFormatString(js, "loginRequired expected 1 argument but got %zu", count));
    JSObjectRef callback = callbackArgument(js, "loginRequired", arguments[0], exception);
    if (!callback) return nullptr;
    return startNotificationRequest(js, callback,
                                    {"loginRequired", DuzurazDidLoginRequiredNotification,
                                     DuzurazDidFailLoginRequiredNotification, true,
                                     [](Duzuraz& facade) { facade.loginRequired(); }});
}

JSValueRef logout(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    if (count != 1) return raise(exception, KRXJSExceptionFromFormatString(js, "logout expected 1 argument but got %zu", count));
    JSObjectRef callback = callbackArgument(js, "logout", arguments[0], exception);
    if (!callback) return nullptr;
    return startNotificationRequest(js, callback,
                                    {"logout", DuzurazDidLogoutNotification, DuzurazDidFailLogoutNotification, true,
                                     [](Duzuraz& facade) { facade.logout(); }});
}

JSValueRef audioSelect(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                       JSValueRef* exception) {
    constexpr const char* function = "audioSelect";
    if (count != 2) return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 2 arguments but got %zu", function, count));
    pf::Value selection;
    if (!dictionaryArgument(js, arguments[0], "%@ expected argument 1 to be dictionary but got %@", function, &selection, exception))
        return nullptr;
    JSObjectRef callback = callbackArgument(js, function, arguments[1], exception);
    if (!callback) return nullptr;
    // The playback manager answers the selection, so any sender counts.
    return startNotificationRequest(js, callback,
                                    {function, DuzurazDidMediaSelectAudioNotification,
                                     DuzurazDidMediaFailSelectAudioNotification, false,
                                     [selection](Duzuraz& facade) { facade.mediaAudioSelect(selection); }});
}

JSValueRef logRecord(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    if (count != 1) return raise(exception, KRXJSExceptionFromFormatString(js, "log expected 1 argument but got %zu", count));
    pf::Value record;
    if (!dictionaryArgument(js, arguments[0], "log expected argument to be dictionary but got %@", nullptr, &record, exception))
        return nullptr;
    Duzuraz::sharedInstance()->log(record);
    return JSValueMakeUndefined(js);
}

JSValueRef subtitleSelect(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                          JSValueRef* exception) {
    constexpr const char* function = "subtitleSelect";
    if (count != 1) return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 1 argument but got %zu", function, count));
    pf::Value selection;
    if (!dictionaryArgument(js, arguments[0], "%@ expected argument 1 to be dictionary but got %@", function, &selection, exception))
        return nullptr;
    if (pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js))
        context->addPostEvaluateBlock([selection] { Duzuraz::sharedInstance()->mediaSubtitlesSelect(selection); });
    return JSValueMakeUndefined(js);
}

struct MediaAsyncSlot {
    std::mutex lock;
    KRXJSDuzurazMediaAsync mediaAsync;
};
MediaAsyncSlot& mediaAsyncSlot() {
    static auto* slot = new MediaAsyncSlot();
    return *slot;
}

// In an evaluation of the context: (output, error text) for the facade's answer.
void deliverMediaResult(JSContextRef js, JSObjectRef callback, const pf::Value& result, const pf::Value& error) {
    constexpr const char* function = "mediaAsyncWithParams";
    std::string errorText;
    if (pf::Ref<pf::Error> failure = error.objectValueAs<pf::Error>())
        errorText = pf::format("%ld: %@", static_cast<long>(failure->code()), failure->localizedDescription());
    else if (error.isString())
        errorText = error.stringValue();
    JSValueRef output = JSValueMakeNull(js);
    if (!result.isNull()) {
        JSValueRef exception = nullptr;
        JSValueRef converted = KRXJSValueFromYXObject(js, result, &exception);
        if (exception) {
            errorText = KRXYXStringFromException(js, exception);
            // The kind of the result only: the media's details stay out of the log.
            _KRXLog(3, kKRXJSLogComponent, "Exception converting %@ output %@. %@", function, result.typeName(), errorText);
        } else {
            output = converted;
        }
    }
    JSValueRef errorValue = JSValueMakeNull(js);
    if (!errorText.empty()) {
        JSValueRef exception = nullptr;
        JSValueRef converted = KRXJSValueFromYXObject(js, pf::Value(errorText), &exception);
        if (exception)
            _KRXLog(3, kKRXJSLogComponent, "Exception converting %@ error %@. %@", function, errorText,
                    KRXYXStringFromException(js, exception));
        else
            errorValue = converted;
    }
    callCallback(js, function, callback, output, errorValue);
}

JSValueRef mediaAsyncWithParams(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                                JSValueRef* exception) {
    constexpr const char* function = "mediaAsyncWithParams";
    if (count != 2) return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 2 arguments but got %zu", function, count));
    pf::Value params;
    if (!convertArgument(js, arguments[0], &params, exception)) return nullptr;
    if (!params.isNull() && !params.isDictionary())
        return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected args[0] to be a dictionary", function));
    JSObjectRef callback = JSValueIsObject(js, arguments[1]) ? JSValueToObject(js, arguments[1], nullptr) : nullptr;
    if (!callback || !JSObjectIsFunction(js, callback))
        return raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected args[1] to be a callback", function));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return JSValueMakeNull(js);
    JSValueProtect(js, callback);
    pf::Weak<KRXJSContext> weakContext(context);
    context->addPostEvaluateBlock([weakContext, callback, params] {
        // One answer reaches the script, however often the completion runs.
        auto answered = std::make_shared<std::atomic<bool>>(false);
        auto completion = [weakContext, callback, answered](const pf::Value& result, const pf::Value& error) {
            if (answered->exchange(true)) return;
            pf::Ref<KRXJSContext> context = weakContext.strongRef();
            if (!context) return;
            context->evaluate([callback, result, error](JSContextRef js) {
                deliverMediaResult(js, callback, result, error);
                JSValueUnprotect(js, callback);
            });
        };
        KRXJSDuzurazMediaAsync replacement;
        {
            std::lock_guard guard(mediaAsyncSlot().lock);
            replacement = mediaAsyncSlot().mediaAsync;
        }
        if (replacement)
            replacement(params, completion);
        else
            Duzuraz::sharedInstance()->mediaAsyncWithParamsCompletion(params, completion);
    });
    return JSValueMakeNull(js);
}

JSValueRef stringOrNull(JSContextRef js, const std::optional<std::string>& value) {
    return value ? KRXJSValueMakeString(js, *value) : JSValueMakeNull(js);
}

JSValueRef esn(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) { return stringOrNull(js, Duzuraz::sharedInstance()->esn()); }

JSValueRef duzurazIdValue(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return stringOrNull(js, Duzuraz::sharedInstance()->duzurazIdValue());
}

JSValueRef secureDuzurazIdValue(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return stringOrNull(js, Duzuraz::sharedInstance()->secureDuzurazIdValue());
}

JSClassRef duzurazClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes fixed = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;
        static const JSStaticFunction functions[] = {
            {"loginWithTokens", loginWithTokens, fixed},
            {"loginWithCredentials", loginWithCredentials, fixed},
            {"loginRequired", loginRequired, fixed},
            {"logout", logout, fixed},
            {"log", logRecord, fixed},
            {"audioSelect", audioSelect, fixed},
            {"subtitleSelect", subtitleSelect, fixed},
            {"mediaAsyncWithParams", mediaAsyncWithParams, fixed},
            {nullptr, nullptr, 0},
        };
        static const JSStaticValue values[] = {
            {"esn", esn, nullptr, fixed},
            {"duzurazIdValue", duzurazIdValue, nullptr, fixed},
            {"secureDuzurazIdValue", secureDuzurazIdValue, nullptr, fixed},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = functions;
        definition.staticValues = values;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

pf::Value scriptValue(const pf::Value& value, int depth) {
    if (pf::Ref<pf::Error> error = value.objectValueAs<pf::Error>())
        return pf::Value::dictionary({{"domain", error->domain()},
                                      {"code", error->code()},
                                      {"localizedDescription", error->localizedDescription()}});
    if (depth >= kMaximumUserInfoDepth) return value;
    if (value.isDictionary()) {
        pf::Value copy = pf::Value::dictionary();
        for (const auto& [key, member] : value.dictionaryValue()) copy.setObjectForKey(scriptValue(member, depth + 1), key);
        return copy;
    }
    if (value.isArray()) {
        pf::Value copy = pf::Value::array();
        for (const pf::Value& member : value.arrayValue()) copy.append(scriptValue(member, depth + 1));
        return copy;
    }
    return value;
}

}  // namespace

JSValueRef KRXJSMakeDuzurazObject(KRXJSContext&, JSContextRef js) { return JSObjectMake(js, duzurazClass(), nullptr); }

void KRXJSInstallDuzurazObject() {
    KRXJSContext::setGlobalObjectInstaller("duzuraz", [](KRXJSContext& context, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSMakeDuzurazObject(context, js);
    });
}

pf::Value DuzurazScriptValueFromUserInfo(const pf::Value& userInfo) { return scriptValue(userInfo, 0); }

void KRXJSDuzurazSetMediaAsyncForTesting(KRXJSDuzurazMediaAsync mediaAsync) {
    std::lock_guard guard(mediaAsyncSlot().lock);
    mediaAsyncSlot().mediaAsync = std::move(mediaAsync);
}
