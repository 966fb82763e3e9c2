#include "channels/script/KRXJSTextEntryControl.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Value.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXProxyViewController.h"

namespace {

constexpr const char* kClassName = "TextEntry";
constexpr GXImageSize kImageSize = 4;

void raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

JSClassRef textEntryClass();

struct Request {
    KRXJSTextEntryControl::Fields fields;
    bool defaultToStoreAccount = false;
};

std::optional<Request> requestOf(JSContextRef js, JSObjectRef self, JSValueRef* exception) {
    const char* const names[] = {"type", "title", "instructions", "label", "footnote", "defaultValue", "image", "defaultToZeltoID"};
    JSValueRef values[8];
    if (!KRXJSReadShowProperties(js, self, names, 8, values, exception)) return std::nullopt;
    Request request;
    if (!JSValueIsString(js, values[0])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected type to be a string but got a %@", KRXJSClassOfValue(js, values[0])));
        return std::nullopt;
    }
    request.fields.type = KRXYXStringFromJSValue(js, values[0]).value_or("");
    if (request.fields.type != "emailAddress" && request.fields.type != "password") {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected type to be one of { emailAddress, password } but got a %@",
                                                        request.fields.type));
        return std::nullopt;
    }
    auto& f = request.fields;
    std::optional<std::string>* texts[] = {&f.title, &f.instructions, &f.label, &f.footnote, &f.defaultValue, &f.imageURL};
    for (size_t i = 0; i < 6; ++i)
        if (!KRXJSCheckOptionalString(js, values[i + 1], names[i + 1], texts[i], exception)) return std::nullopt;
    std::optional<double> useAccount;
    if (!KRXJSIsAbsent(js, values[7]) && !JSValueIsNumber(js, values[7]) && !JSValueIsBoolean(js, values[7])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected defaultToZeltoID to be a boolean but got a %@",
                                                        KRXJSClassOfValue(js, values[7])));
        return std::nullopt;
    }
    if (!KRXJSIsAbsent(js, values[7])) useAccount = JSValueToNumber(js, values[7], nullptr);
    request.defaultToStoreAccount = useAccount.value_or(0) != 0;
    return request;
}

pf::Ref<KRXJSTextEntryControl> controlOf(JSContextRef js, JSObjectRef object) {
    return pf::Ref<KRXJSTextEntryControl>(KRXJSObjectGetPrivate<KRXJSTextEntryControl>(js, object, textEntryClass()));
}

JSValueRef show(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    pf::Ref<KRXJSTextEntryControl> control = controlOf(js, self);
    std::optional<Request> request = requestOf(js, self, exception);
    if (!request || !context || !control) return JSValueMakeUndefined(js);
    JSValueProtect(js, self);
    context->addPostEvaluateBlock([context, control, self, request = *request]() mutable {
        // One entry of an object at a time; this call's protection is let go again.
        if (control->isShowing()) {
            KRXJSAnswerAndUnprotect(context, self, "", pf::Value());
            return;
        }
        KRXJSTextEntryControl::Fields fields = request.fields;
        pf::Ref<GXMerchant> merchant(context->merchant().get());
        if (fields.type == "password") {
            // A password is never pre-filled, whatever the script gives.
            fields.defaultValue.reset();
        } else if (request.defaultToStoreAccount) {
            // Only the store's own channel may see the store account's name.
            pf::Ref<GXMerchantInfo> info = merchant ? merchant->info() : nullptr;
            if (info && info->isLumoraFeedMerchant()) {
                if (auto name = KRXStoreAccountManager::sharedInstance()->activeAccountName()) fields.defaultValue = name;
            }
        }
        pf::Ref<GXControllerStack> stack = context->applicationStack();
        control->showWithFieldsMerchantStack(
            fields, merchant, stack,
            [context, self](const std::string& text) { KRXJSAnswerAndUnprotect(context, self, "onSubmit", pf::Value::array({text})); },
            [context, self] { KRXJSAnswerAndUnprotect(context, self, "onCancel", pf::Value::array()); });
    });
    return JSValueMakeUndefined(js);
}

JSClassRef textEntryClass() {
    static JSClassRef jsClass = KRXJSCreateShowClass(kClassName, show, true);
    return jsClass;
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ constructor expected 0 arguments but got %zu.", kClassName, count));
        return nullptr;
    }
    return KRXJSObjectMake(js, textEntryClass(), pf::make<KRXJSTextEntryControl>());
}

}  // namespace

KRXJSTextEntryControl::~KRXJSTextEntryControl() = default;

JSObjectRef KRXJSTextEntryControl::makeConstructor(JSContextRef js) {
    return KRXJSMakeShowClassConstructor(js, textEntryClass(), kClassName, construct);
}

bool KRXJSTextEntryControl::isShowing() const { return bool(_proxyViewController.strongRef()); }

KRXProxyViewController* KRXJSTextEntryControl::proxyViewController() const { return _proxyViewController.strongRef().get(); }

void KRXJSTextEntryControl::showWithFieldsMerchantStack(const Fields& fields, pf::Ref<GXMerchant> merchant,
                                                        pf::Ref<pf::Object> stackObject, SubmitBlock submit, CancelBlock cancel) {
    auto stack = pf::dynamicCast<GXControllerStack>(stackObject);
    if (!stack) {
        if (cancel) cancel();
        return;
    }
    _fields = fields;
    _merchant = std::move(merchant);
    _hideText = fields.type == "password";
    _textEntryStyle = kTextEntryStyle;
    _image = nullptr;
    _submitBlock = std::move(submit);
    _cancelBlock = std::move(cancel);
    pf::Weak<KRXJSTextEntryControl> weakSelf(this);
    auto proxy = pf::make<KRXProxyViewController>(
        [weakSelf](KRXProxyViewController& proxy) {
            if (auto self = weakSelf.strongRef()) self->onLoad(proxy);
        },
        [weakSelf](KRXProxyViewController& proxy) {
            if (auto self = weakSelf.strongRef()) self->onLoadCompletion(proxy);
        });
    proxy->setCancelHandler([weakSelf](KRXProxyViewController&) {
        if (auto self = weakSelf.strongRef()) self->onCancel();
    });
    if (_merchant) proxy->setMerchant(pf::IRef<GXMerchantInterface>(_merchant));
    _proxyViewController = proxy;
    stack->pushController(proxy);
}

void KRXJSTextEntryControl::onLoad(KRXProxyViewController& proxy) {
    if (!_fields.imageURL) {
        proxy.loadCompleted();
        return;
    }
    auto imageProxy = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(*_fields.imageURL));
    _waitingProxy = pf::Ref<KRXProxyViewController>(&proxy);
    pf::Weak<KRXJSTextEntryControl> weakSelf(this);
    auto center = pf::NotificationCenter::defaultCenter();
    _updatedToken = center->addObserverForNameObjectQueueUsingBlock(GXImageUpdated, nullptr, nullptr, [weakSelf](pf::Notification* note) {
        if (auto self = weakSelf.strongRef()) self->imageArrived(note, true);
    });
    _unavailableToken = center->addObserverForNameObjectQueueUsingBlock(GXImageNotAvailable, nullptr, nullptr, [weakSelf](pf::Notification* note) {
        if (auto self = weakSelf.strongRef()) self->imageArrived(note, false);
    });
    if (pf::Ref<KRXImage> image = imageProxy->imageForImageSize(kImageSize)) {
        _image = image;
        stopObserving();
        proxy.loadCompleted();
        return;
    }
    _loadingImageID = imageProxy->imageIDForImageSize(kImageSize);
    // A picture that cannot even be named is not waited for.
    if (!_loadingImageID) {
        stopObserving();
        proxy.loadCompleted();
    }
}

void KRXJSTextEntryControl::imageArrived(pf::Notification* notification, bool available) {
    if (!notification || !_loadingImageID) return;
    if (notification->userInfo()[GXImageIDKey].stringValue() != *_loadingImageID) return;
    if (available) _image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
    stopObserving();
    if (pf::Ref<KRXProxyViewController> proxy = _waitingProxy.strongRef()) proxy->loadCompleted();
}

void KRXJSTextEntryControl::stopObserving() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_updatedToken) center->removeObserver(_updatedToken.get());
    if (_unavailableToken) center->removeObserver(_unavailableToken.get());
    _updatedToken = nullptr;
    _unavailableToken = nullptr;
    _loadingImageID.reset();
}

void KRXJSTextEntryControl::onCancel() {
    stopObserving();
    _proxyViewController = nullptr;
    if (CancelBlock cancel = std::exchange(_cancelBlock, nullptr)) cancel();
    _submitBlock = nullptr;
}

void KRXJSTextEntryControl::onLoadCompletion(KRXProxyViewController& proxy) {
    pf::Ref<KRXJSTextEntryControl> protectedThis(this);
    pf::Ref<KRXProxyViewController> protectedProxy(&proxy);
    const std::optional<std::string> client = _merchant ? _merchant->identifier() : std::nullopt;
    if (!_hideText && client)
        GXTextEntryHistory::sharedInstance()->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(*client, {kHistoryBehavior},
                                                                                                      kHistoryMaxItems);
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(_textEntryStyle);
    if (_image) {
        if (_fields.title) dialog->setIconHorizontalOffsetKerningFactor(_image, 0, 0.2f);
        else if (GXHeaderControl* header = dialog->header()) header->setIconPositionEdgeSpace(_image, 3, 0);
    }
    if (_fields.footnote) dialog->setFootnoteTextWithAttributes(*_fields.footnote, pf::Value());
    if (_fields.title) dialog->setTitle(*_fields.title);
    dialog->setSupplementaryText(_fields.instructions);
    dialog->setTextEntryTextFieldLabel(_fields.label);
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    dialog->setShowUserEnteredText(!_hideText);
    if (_fields.defaultValue && !_fields.defaultValue->empty()) dialog->setInitialTextEntryText(*_fields.defaultValue);
    if (!_hideText && client) {
        // Only this channel's own names: what the user typed for another channel stays there.
        dialog->setDisplayTextEntryHistory(true);
        dialog->setTextEntryHistoryClientTextEntryBehavior(*client, std::string(kHistoryBehavior));
        dialog->displayTextEntryHistoryForClientsTextEntryBehaviors({*client}, {kHistoryBehavior});
    } else {
        dialog->setDisplayTextEntryHistory(false);
    }
    std::optional<std::string> result = dialog->runModal();
    SubmitBlock submit = std::exchange(_submitBlock, nullptr);
    CancelBlock cancel = std::exchange(_cancelBlock, nullptr);
    _proxyViewController = nullptr;
    if (result && !result->empty()) {
        if (submit) submit(*result);
    } else if (cancel) {
        cancel();
    }
    if (GXControllerStack* stack = proxy.stack()) stack->removeController(protectedProxy);
}
