#include "channels/script/KRXJSRatingControl.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "ui/controllers/GXDialog.h"
#include "ui/widgets/KRXRateControl.h"

namespace {

constexpr const char* kClassName = "RatingControl";

void raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

struct Request {
    std::string title;
    double rating = 0;
    bool userSet = false;
    std::optional<std::string> rateText;
    std::optional<std::string> saveText;
};

std::optional<Request> requestOf(JSContextRef js, JSObjectRef self, JSValueRef* exception) {
    const char* const names[] = {"title", "rating", "hasUserSetRating", "rateText", "saveText"};
    JSValueRef values[5];
    if (!KRXJSReadShowProperties(js, self, names, 5, values, exception)) return std::nullopt;
    Request request;
    if (!JSValueIsString(js, values[0])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected title to be a string but got a %@", KRXJSClassOfValue(js, values[0])));
        return std::nullopt;
    }
    request.title = KRXYXStringFromJSValue(js, values[0]).value_or("");
    if (!JSValueIsNumber(js, values[1])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected rating to be a number but got a %@", KRXJSClassOfValue(js, values[1])));
        return std::nullopt;
    }
    request.rating = JSValueToNumber(js, values[1], nullptr);
    if (!(request.rating >= 0 && request.rating <= 1)) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected rating between [0,1] inclusive but got %f", request.rating));
        return std::nullopt;
    }
    if (!JSValueIsNumber(js, values[2]) && !JSValueIsBoolean(js, values[2])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "show expected hasUserSetRating to be a number but got a %@",
                                                        KRXJSClassOfValue(js, values[2])));
        return std::nullopt;
    }
    request.userSet = JSValueToNumber(js, values[2], nullptr) != 0;
    if (!KRXJSCheckOptionalString(js, values[3], "rateText", &request.rateText, exception)) return std::nullopt;
    if (!KRXJSCheckOptionalString(js, values[4], "saveText", &request.saveText, exception)) return std::nullopt;
    return request;
}

void showRating(const pf::Ref<KRXJSContext>& context, JSObjectRef self, const Request& request) {
    // One script rating dialog at a time: a refused one is answered as cancelled, so that the
    // script is never left waiting.
    if (GXDialog::isDialogPostedWithIdentifier(kKRXJSRatingControlDialogID)) {
        KRXJSAnswerAndUnprotect(context, self, "onCancel", pf::Value::array());
        return;
    }
    auto control = pf::make<KRXRateControl>();
    control->setTitle(request.title);
    control->setInitialRating(float(request.rating));
    control->setInitialRatingType(request.userSet);
    if (request.rateText) control->setRateText(*request.rateText);
    if (request.saveText) control->setSaveText(*request.saveText);
    pf::Weak<KRXRateControl> weakControl(control);
    auto finish = [weakControl, context, self](const std::string& function, const pf::Value& arguments) {
        if (GXDialog::isDialogPostedWithIdentifier(kKRXJSRatingControlDialogID))
            GXDialog::dismissDialogWithIdentifier(kKRXJSRatingControlDialogID);
        KRXJSAnswerAndUnprotect(context, self, function, arguments);
        if (pf::Ref<KRXRateControl> rate = weakControl.strongRef()) {
            rate->setOnRatingSelected(nullptr);
            rate->setOnCancel(nullptr);
        }
    };
    control->setOnRatingSelected([finish](float rating) { finish("onRate", pf::Value::array({pf::Value(double(rating))})); });
    control->setOnCancel([finish] { finish("onCancel", pf::Value::array()); });
    GXDialog::postDialogWithControlIdentifierStyleOpaque(control, kKRXJSRatingControlDialogID, 1, false);
}

JSValueRef show(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    std::optional<Request> request = requestOf(js, self, exception);
    if (!request || !context) return JSValueMakeUndefined(js);
    JSValueProtect(js, self);
    context->addPostEvaluateBlock([context, self, request = *request] { showRating(context, self, request); });
    return JSValueMakeUndefined(js);
}

}  // namespace

JSObjectRef KRXJSMakeRatingControlConstructor(JSContextRef js) {
    static JSClassRef jsClass = KRXJSCreateShowClass(kClassName, show, false);
    return KRXJSMakeShowClassConstructor(js, jsClass, kClassName);
}
