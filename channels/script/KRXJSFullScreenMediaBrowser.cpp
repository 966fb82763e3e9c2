/*
 * Gives scripts a FullScreenMediaBrowser object whose functions check their arguments at once,
 * inside the context, and leave the native work to blocks queued for after the evaluation. A show
 * records its item ids, protects the script object and queues a block that either presents the
 * control or changes the items of one already up. News from the control comes back through
 * callbacks that enter the context again, to call functions of the script object or to set its
 * properties. A property can thus travel both ways, and the record of last values, kept under a
 * lock, stops it from echoing.
 */
#include "channels/script/KRXJSFullScreenMediaBrowser.h"

#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSItemValidation.h"
#include "channels/script/KRXJSSelectionCoupling.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

#include <vector>

namespace {

constexpr const char* kClassName = "FullScreenMediaBrowser";
// The one property whose assignment by a script also drives the control; setProperty merely
// records the others.
constexpr const char* kSelectedItemID = "selectedItemID";

// JavaScriptCore lets a caller pass no exception slot. The error is then dropped, so callers must
// still return early by themselves after raising.
void raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

// Declared ahead because browserOf needs the class, while the definition further down needs show
// and the other functions, which call browserOf.
JSClassRef browserClass();

pf::Ref<KRXJSFullScreenMediaBrowser> browserOf(JSContextRef js, JSObjectRef object) {
    return pf::Ref<KRXJSFullScreenMediaBrowser>(KRXJSObjectGetPrivate<KRXJSFullScreenMediaBrowser>(js, object, browserClass()));
}

bool isAbsent(JSContextRef js, JSValueRef value) { return !value || JSValueIsUndefined(js, value) || JSValueIsNull(js, value); }

// Names the type of the converted value, so the error texts speak of pf::Value's types and not of
// JavaScript's typeof.
std::string classOf(JSContextRef js, JSValueRef value) { return KRXYXObjectFromJSValue(js, value, nullptr).typeName(); }

// Inside the context: calls the object's function with converted arguments; an exception is logged.
void invoke(JSContextRef js, JSObjectRef object, const std::string& name, const pf::Value& arguments) {
    // A local slot: an error in the script's handler ends in the log and does not reach whoever
    // triggered the call. If converting the arguments fails, the call is skipped, but the argument
    // array is still handed back to be freed.
    JSValueRef exception = nullptr;
    size_t count = 0;
    JSValueRef* values = KRXCreateJSArgumentsForArguments(js, arguments, &count, &exception);
    if (!exception) (void)KRXInvokeFunctionOnJSObject(js, object, name, count, values, &exception);
    KRXFreeJSArguments(js, values, count);
    if (exception)
        _KRXLog(3, kKRXJSLogComponent, "Exception calling FullScreenMediaBrowser %@. %@", name, KRXYXStringFromException(js, exception));
}

// The browser type of the object's "type" property; none with the exception for a bad one.
std::optional<int32_t> browserTypeOf(JSContextRef js, JSObjectRef object, JSValueRef* exception) {
    // Read afresh at each show, so a script may change it between two shows. Undefined and null
    // both mean the default, while another value that is not a string is refused.
    JSValueRef type = KRXJSGetProperty(js, object, "type", nullptr);
    if (isAbsent(js, type)) return KRXJSFullScreenMediaBrowser::kTypeDefault;
    if (!JSValueIsString(js, type)) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected %@ to be a string but got a %@", "type", classOf(js, type)));
        return std::nullopt;
    }
    const std::string name = KRXYXStringFromJSValue(js, type).value_or("");
    if (name == "default") return KRXJSFullScreenMediaBrowser::kTypeDefault;
    if (name == "fullScreenOnly") return KRXJSFullScreenMediaBrowser::kTypeFullScreenOnly;
    if (name == "commentsScreenOnly") return KRXJSFullScreenMediaBrowser::kTypeCommentsScreenOnly;
    raise(exception, KRXJSExceptionFromFormatString(js, "show expected %@ to be one of %@but got a %@", "type",
                                                    "fullScreenOnly, commentsScreenOnly, default", name));
    return std::nullopt;
}

// Checks every item; the ids of all of them, or none when one failed (the exception is the last
// failure's).
std::optional<pf::Value> checkedItemIDs(JSContextRef js, const pf::Value& items, JSValueRef* exception) {
    pf::Value ids = pf::Value::array();
    // An unknown type does not stop the loop, so that later items are still checked. For the types
    // "gif", "bmp" the script is told about "bmp"; for "gif" followed by an invalid photo it gets
    // the photo validator's exception, since that path returns at once.
    JSValueRef failure = nullptr;
    for (size_t i = 0; i < items.count(); ++i) {
        const pf::Value& item = items[i];
        if (!item.isDictionary()) {
            raise(exception, KRXJSExceptionFromFormatString(js, "show expected item[%lu] to be an object but got a %@",
                                                            (unsigned long)i, item.typeName()));
            return std::nullopt;
        }
        const std::string& type = item["type"].stringValue();
        if (type == "photo") {
            // The doubled percent sign survives this first formatting and leaves a placeholder for
            // the validator's detail: for index 2 the validator receives "show expects a valid
            // photo at index 2: %@".
            if (!KRXJSValidatePhoto(item, js, pf::format("show expects a valid photo at index %lu: %%@", (unsigned long)i), exception))
                return std::nullopt;
        } else if (type == "video") {
            if (!KRXJSValidateVideo(item, js, pf::format("show expects a valid video at index %lu: %%@", (unsigned long)i), exception))
                return std::nullopt;
        } else {
            // A string type is quoted as it stands, anything else by its type name, so a missing
            // or numeric type still gives a readable message.
            failure = KRXJSExceptionFromFormatString(js, "show expected an item to be one of %@ but got a %@", "photo, video",
                                                     item["type"].isString() ? type : std::string(item["type"].typeName()));
        }
        // Ids are collected in item order, because setProperty later turns a position in this list
        // into the index it selects.
        if (item["id"].isString()) ids.append(item["id"]);
    }
    if (failure) {
        raise(exception, failure);
        return std::nullopt;
    }
    return ids;
}

// All checks come before the first lasting effect: up to the protect below, a refused call leaves
// the record, the control and the object's protect count as they were.
JSValueRef show(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    if (count < 1 || count > 2) {
        raise(exception, KRXJSExceptionFromString(js, "show expects 2 arguments - items:array (required), initialSelection:number (optional)"));
        return JSValueMakeUndefined(js);
    }
    pf::Ref<KRXJSFullScreenMediaBrowser> browser = browserOf(js, self);
    if (!browser) return JSValueMakeUndefined(js);
    JSValueRef likeImageUrls = KRXJSGetProperty(js, self, "likeImageUrls", nullptr);
    std::optional<int32_t> type = browserTypeOf(js, self, exception);
    if (!type) return JSValueMakeUndefined(js);
    if (isAbsent(js, arguments[0])) {
        raise(exception, KRXJSExceptionFromString(js, "show expects items at argument 0"));
        return JSValueMakeUndefined(js);
    }
    if (!JSValueIsArray(js, arguments[0])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected items to be an array but got a %@", classOf(js, arguments[0])));
        return JSValueMakeUndefined(js);
    }
    pf::Value items = KRXYXObjectFromJSValue(js, arguments[0], exception);
    // The conversion reports failure through the exception slot alone, so the slot has to be
    // looked at before the items are used.
    if (exception && *exception) return JSValueMakeUndefined(js);
    std::optional<pf::Value> ids = checkedItemIDs(js, items, exception);
    if (!ids) return JSValueMakeUndefined(js);
    int32_t initialSelection = 0;
    // An explicit undefined counts as left out and keeps 0. Null does not: it is not a number and
    // raises.
    if (count == 2 && !JSValueIsUndefined(js, arguments[1])) {
        if (!JSValueIsNumber(js, arguments[1])) {
            raise(exception, KRXJSExceptionFromFormatString(js, "show expected initialiSelection to be a number but got a %@",
                                                            classOf(js, arguments[1])));
            return JSValueMakeUndefined(js);
        }
        initialSelection = int32_t(JSValueToNumber(js, arguments[1], nullptr));
    }

    pf::Ref<KRXJSContext> context = browser->context();
    // Nothing could ever show the browser, nor tell the script it went.
    if (!context->applicationStack()) {
        raise(exception, KRXJSExceptionFromString(js, "show has no screen stack to show on"));
        return JSValueMakeUndefined(js);
    }

    // Kept from the collector once for every show: the browser's end, or the change of one
    // already up, lets that hold go.
    JSValueProtect(js, self);
    // Starts with empty Properties, so values recorded before this show are forgotten and
    // assigning the same selectedItemID again counts as a change.
    pf::Value jsInfo = pf::Value::dictionary({{"ItemIDs", *ids}, {"Properties", pf::Value::dictionary()}});
    if (!isAbsent(js, likeImageUrls)) jsInfo.setObjectForKey(KRXYXObjectFromJSValue(js, likeImageUrls, nullptr), "LikeImageUrls");
    // Recorded now and not in the block, so that a selectedItemID assigned right after show in the
    // same script is already looked up among the new ids.
    browser->setJsInfo(jsInfo);

    pf::Weak<KRXJSContext> weakContext = context;
    pf::IWeak<KRXSelectionCoupling> coupling = KRXJSSelectionCouplingOfContext(*context);
    // Runs once the script's call has returned, so whatever it needs is captured by value; the
    // arguments array is not valid by then.
    context->addPostEvaluateBlock([browser, weakContext, self, coupling, type = *type, items, initialSelection, jsInfo] {
        const auto& control = browser->control();
        // Balances the one JSValueProtect of this show. onHide is called before the unprotect,
        // since the object may be collected once the last hold is gone. Two shows in one script
        // make two protects: the second joins and releases with false, the end of the browser
        // releases with true, so there are two unprotects and one onHide. With the context gone
        // there is nothing left to do.
        auto release = [weakContext, self](bool ended) {
            if (pf::Ref<KRXJSContext> context = weakContext.strongRef())
                context->evaluate([self, ended](JSContextRef js) {
                    if (ended) invoke(js, self, "onHide", pf::Value::array());
                    JSValueUnprotect(js, self);
                });
        };
        // Already up: this show only changes its items, and the script hears of that browser's
        // end alone.
        if (browser->isUp()) {
            // There is no control here when an earlier show found none and its queued completion
            // has yet to run; such a browser counts as up until then.
            if (control) {
                control->setJsInfo(jsInfo);
                control->updateItemsInitialSelection(items, initialSelection);
            }
            release(false);
            return;
        }
        // Set before the checks below, so that the failing path counts as up too and is ended by
        // the same completion.
        browser->setUp(true);
        // The browser's screen keeps this: a strong hold would keep the browser's own half alive.
        pf::Weak<KRXJSFullScreenMediaBrowser> weakBrowser(browser.get());
        // The flag is cleared before onHide is called, so a show made from inside onHide finds the
        // browser down and presents it again instead of joining one that has ended.
        auto completion = [weakBrowser, release] {
            if (pf::Ref<KRXJSFullScreenMediaBrowser> browser = weakBrowser.strongRef()) browser->setUp(false);
            release(true);
        };
        pf::Ref<KRXJSContext> context = weakContext.strongRef();
        // The stack went while the script ran, or no browser can be made: it ends at once, yet
        // after the other shows of the same run, which join it as they would a browser that is up.
        if (!control || !context || !context->applicationStack()) {
            // Uses the ordinary completion, so the script still gets its onHide and the protect is
            // still undone although nothing was presented.
            pf::DispatchQueue::main()->async(completion);
            return;
        }
        // Takes the captured jsInfo and not the browser's: a later show in the same script has
        // already replaced the latter by the time this block runs.
        control->setJsInfo(jsInfo);
        // An event of the control becomes a call to the script object's function of the same name,
        // made inside the context.
        auto callback = [weakContext, self](const std::string& name, const pf::Value& arguments) {
            if (pf::Ref<KRXJSContext> context = weakContext.strongRef())
                context->evaluate([self, name, arguments](JSContextRef js) { invoke(js, self, name, arguments); });
        };
        auto propertyCallback = [weakContext, self, browser](const std::string& name, const pf::Value& value) {
            pf::Ref<KRXJSContext> context = weakContext.strongRef();
            if (!context) return;
            context->evaluate([self, browser, name, value](JSContextRef js) {
                // Recording comes before setting. When the assignment reaches setProperty, it
                // finds an equal value recorded and returns before selecting, so a selection made
                // in the control is not sent back to it. A value that is already recorded is not
                // set again either.
                if (!browser->recordPropertyValue(name, value)) return;
                (void)KRXJSSetYXProperty(js, self, name, value, kJSPropertyAttributeDontDelete, nullptr);
            });
        };
        control->showWithTypeCouplingObjectCallbackPropertyCallbackCompletionCallback(type, coupling, callback, propertyCallback,
                                                                                    completion);
        // Presenting takes no items; they follow through the same call that a show uses on a
        // browser already up.
        control->updateItemsInitialSelection(items, initialSelection);
    });
    return JSValueMakeUndefined(js);
}

// The checks of updateMetadata and updateMetadataLiked, which differ only in their texts.
struct MetadataCall {
    const char* name;
    // Raised as it stands for a wrong argument count, not used as a format.
    const char* argumentsText;
    // Names the second argument in the error, as in "updateMetadataLiked expects metadata-liked".
    const char* metadataName;
    const char* invalidFormat;  // the validator's detail goes into its %@
    // Returns false after a failed check; checkMetadataCall adds no exception of its own then.
    bool (*validate)(const pf::Value&, JSContextRef, const std::string&, JSValueRef*);
};

// The outputs count only when this returns true. The metadata is written before it is validated,
// so after a refusal it can hold the rejected value, while photoID is filled last.
bool checkMetadataCall(JSContextRef js, const MetadataCall& call, size_t count, const JSValueRef arguments[], std::string* photoID,
                       pf::Value* metadata, JSValueRef* exception) {
    if (count != 2) {
        raise(exception, KRXJSExceptionFromString(js, call.argumentsText));
        return false;
    }
    if (isAbsent(js, arguments[0])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expects photoID", call.name));
        return false;
    }
    if (!JSValueIsString(js, arguments[0])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected photoID to be a string but got a %@", call.name,
                                                        classOf(js, arguments[0])));
        return false;
    }
    if (isAbsent(js, arguments[1])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expects %@", call.name, call.metadataName));
        return false;
    }
    *metadata = KRXYXObjectFromJSValue(js, arguments[1], exception);
    if (exception && *exception) return false;
    if (!call.validate(*metadata, js, call.invalidFormat, exception))
        return false;
    *photoID = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    return true;
}

JSValueRef updateMetadata(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                          JSValueRef* exception) {
    static const MetadataCall call{"updateMetadata", "updateMetadata expects 2 arguments - photoID:string (required), metadata:object (required)",
                                   "metadata", "updateMetadata has invalid metdata: %@", KRXJSValidateMetadata};
    std::string photoID;
    pf::Value metadata;
    pf::Ref<KRXJSFullScreenMediaBrowser> browser = browserOf(js, self);
    // The arguments are checked before the browser is, so a wrong call raises even on an object
    // that has no browser behind it, whereas a correct call on such an object does nothing.
    if (!checkMetadataCall(js, call, count, arguments, &photoID, &metadata, exception) || !browser) return JSValueMakeUndefined(js);
    browser->context()->addPostEvaluateBlock([browser, photoID, metadata] {
        // Passed on whether or not the browser is up; this side keeps no copy of the metadata.
        if (browser->control()) browser->control()->updateItemMetadataForPhotoWithID(metadata, photoID);
    });
    return JSValueMakeUndefined(js);
}

JSValueRef updateMetadataLiked(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                               JSValueRef* exception) {
    static const MetadataCall call{"updateMetadataLiked",
                                   "updateMetadataLiked expects 2 arguments - photoID:string (required), metadata-liked:object (required)",
                                   "metadata-liked", "updateMetadataLiked has invalid metdata-liked: %@", KRXJSValidateLiked};
    std::string photoID;
    pf::Value liked;
    pf::Ref<KRXJSFullScreenMediaBrowser> browser = browserOf(js, self);
    if (!checkMetadataCall(js, call, count, arguments, &photoID, &liked, exception) || !browser) return JSValueMakeUndefined(js);
    browser->context()->addPostEvaluateBlock([browser, photoID, liked] {
        if (browser->control()) browser->control()->updateItemMetadataLikedForPhotoWithID(liked, photoID);
    });
    return JSValueMakeUndefined(js);
}

JSValueRef hide(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0) {
        raise(exception, KRXJSExceptionFromString(js, "hide expects 0 arguments"));
        return JSValueMakeUndefined(js);
    }
    pf::Ref<KRXJSFullScreenMediaBrowser> browser = browserOf(js, self);
    // Merely asks the control to go. The up flag, onHide and the unprotect are left to the
    // completion that show handed over, so they happen in the same way however the browser ends.
    if (browser)
        browser->context()->addPostEvaluateBlock([browser] {
            if (browser->control()) browser->control()->hide();
        });
    return JSValueMakeUndefined(js);
}

// Returns false on every path, which tells JavaScriptCore that the assignment was not handled
// here, so the value is also stored as an ordinary property of the object. An unchanged value
// stops at the record and queues nothing.
bool setProperty(JSContextRef js, JSObjectRef self, JSStringRef nameString, JSValueRef value, JSValueRef* exception) {
    pf::Ref<KRXJSFullScreenMediaBrowser> browser = browserOf(js, self);
    if (!browser) return false;
    const std::string name = KRXYXStringFromJSString(nameString);
    pf::Value converted = KRXYXObjectFromJSValue(js, value, nullptr);
    if (!browser->recordPropertyValue(name, converted)) return false;
    if (name != kSelectedItemID) return false;
    const pf::Value ids = browser->jsInfo()["ItemIDs"];
    for (size_t i = 0; i < ids.count(); ++i) {
        // The first match wins. With the ids "a", "b", "c", assigning "b" selects index 1.
        if (converted.isString() && ids[i] == converted) {
            const int32_t index = int32_t(i);
            browser->context()->addPostEvaluateBlock([browser, index] {
                if (browser->control()) browser->control()->selectItemAtIndex(index);
            });
            return false;
        }
    }
    // Also reached when the value is not a string, and for any id assigned before the first show,
    // because the list of ids is still empty then.
    raise(exception, KRXJSExceptionFromFormatString(js, "%@ property set with invalid ID", kSelectedItemID));
    return false;
}

// Created once and shared, because JavaScriptCore tells classes apart by reference: objects made
// with a second class of the same name would not be recognised by browserOf.
JSClassRef browserClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"show", show, kJSPropertyAttributeNone},
            {"updateMetadata", updateMetadata, kJSPropertyAttributeNone},
            {"updateMetadataLiked", updateMetadataLiked, kJSPropertyAttributeNone},
            {"hide", hide, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = functions;
        definition.setProperty = setProperty;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ constructor expected 0 arguments but got %zu number of arguments.",
                                                        kClassName, count));
        return nullptr;
    }
    // The context has to exist before the object is made, as the browser's constructor
    // dereferences it to make the control.
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    return KRXJSObjectMake(js, browserClass(), pf::make<KRXJSFullScreenMediaBrowser>(context));
}

// Null when no maker is registered. The control is fixed for the life of the browser, so each show
// that is not joined to another then ends at once through its completion.
pf::IRef<KRXJSFullScreenMediaBrowserControlInterface> makeControl(KRXJSContext& context) {
    KRXJSFullScreenMediaBrowserControlInterface::Maker maker = KRXJSFullScreenMediaBrowserControlInterface::maker();
    return maker ? maker(context) : nullptr;
}

}  // namespace

// Relies on the header declaring _context before _control: members are initialised in that order,
// so the context has been moved in before makeControl uses it.
KRXJSFullScreenMediaBrowser::KRXJSFullScreenMediaBrowser(pf::Ref<KRXJSContext> context)
    : _context(std::move(context)), _control(makeControl(*_context)) {}

KRXJSFullScreenMediaBrowser::~KRXJSFullScreenMediaBrowser() {
    // The native browser lives on the main thread; the script object goes on the context's.
    if (_control) pf::DispatchQueue::main()->async([control = _control] {});
}

// Returns by value, so that callers such as setProperty can walk the ids without holding the lock.
pf::Value KRXJSFullScreenMediaBrowser::jsInfo() const {
    std::lock_guard guard(_lock);
    return _jsInfo;
}

void KRXJSFullScreenMediaBrowser::setJsInfo(pf::Value jsInfo) {
    std::lock_guard guard(_lock);
    _jsInfo = std::move(jsInfo);
}

bool KRXJSFullScreenMediaBrowser::recordPropertyValue(const std::string& name, const pf::Value& value) {
    std::lock_guard guard(_lock);
    // A script may assign properties before any show, when nothing has been recorded yet, so the
    // same shape that show writes is set up here with no ids.
    if (!_jsInfo.isDictionary()) _jsInfo = pf::Value::dictionary({{"ItemIDs", pf::Value::array()}, {"Properties", pf::Value::dictionary()}});
    pf::Value properties = _jsInfo["Properties"].isDictionary() ? _jsInfo["Properties"] : pf::Value::dictionary();
    // An absent name and null count as the same state. Assigning "a" gives true, "a" again false,
    // null then removes the entry and gives true, and a second null gives false.
    if (properties.containsKey(name) ? properties[name] == value : value.isNull()) return false;
    if (value.isNull()) properties.removeObjectForKey(name);
    else properties.setObjectForKey(value, name);
    // The changes were made to a separate value, so they have to be written back, still under the
    // lock, to take effect.
    _jsInfo.setObjectForKey(properties, "Properties");
    return true;
}

JSObjectRef KRXJSFullScreenMediaBrowser::makeConstructor(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    // Registers the same shared class under the name that scripts use, before the constructor that
    // makes its objects is handed out.
    context->setClassForName(browserClass(), kClassName);
    return JSObjectMakeConstructor(js, browserClass(), construct);
}
