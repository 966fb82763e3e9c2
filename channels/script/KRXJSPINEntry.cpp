/*
 * Gives scripts a class whose `show` reads a PIN request off the script object, waits for the
 * running evaluation to end and then pushes a PIN screen. requestOf checks the properties, show
 * protects the object and queues showPIN, and showPIN answers through KRXJSAnswerAndUnprotect.
 * That answer is the counterpart of the protection taken in show, so each way out of showPIN has
 * to lead to one. The code handler and the popped block share one flag that settles which of them
 * answers.
 */
#include "channels/script/KRXJSPINEntry.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSPINEntryScreenInterface.h"
#include "channels/script/KRXJSShowArguments.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

#include <cmath>
#include <memory>

namespace {

constexpr const char* kClassName = "PINEntry";

std::optional<KRXJSPINEntryScreenInterface::Request> requestOf(JSContextRef js, JSObjectRef self, JSValueRef* exception) {
    const char* const names[] = {"title", "prompt", "initialPINCode", "numDigits", "userEditable", "hideDigits"};
    JSValueRef values[6];
    if (!KRXJSReadShowProperties(js, self, names, 6, values, exception)) return std::nullopt;
    std::optional<std::string> title, prompt, initial;
    std::optional<double> digits, editable, hidden;
    if (!KRXJSCheckOptionalString(js, values[0], "title", &title, exception) ||
        !KRXJSCheckOptionalString(js, values[1], "prompt", &prompt, exception) ||
        !KRXJSCheckOptionalString(js, values[2], "initialPINCode", &initial, exception) ||
        !KRXJSCheckOptionalNumber(js, values[3], "numDigits", "number", &digits, exception) ||
        !KRXJSCheckOptionalNumber(js, values[4], "userEditable", "boolean", &editable, exception) ||
        !KRXJSCheckOptionalNumber(js, values[5], "hideDigits", "boolean", &hidden, exception))
        return std::nullopt;
    KRXJSPINEntryScreenInterface::Request request;
    // A count the screen cannot show (none, negative, absurd) asks for the usual four digits.
    const double count = digits.value_or(4);
    // The range is tested before the cast, so NaN, which fails both comparisons, and huge values
    // do not reach uint32_t. 6.9 becomes 6, while 0.5, -1 and 17 become 4.
    request.numDigits = count >= 1 && count <= 16 ? uint32_t(count) : 4;
    request.userEditable = editable.value_or(0) != 0;
    request.title = title.value_or("");
    request.prompt = prompt.value_or("");
    // Stays optional, unlike title and prompt, so the screen can tell no initial code from an
    // empty one.
    request.initialPINCode = initial;
    request.hideDigits = hidden.value_or(0) != 0;
    return request;
}

void showPIN(const pf::Ref<KRXJSContext>& context, JSObjectRef self, const KRXJSPINEntryScreenInterface::Request& request) {
    KRXJSPINEntryScreenInterface* screens = KRXJSPINEntryScreenInterface::shared();
    pf::Ref<GXControllerStack> stack = context->applicationStack();
    if (!screens || !stack) {
        _KRXLog(4, kKRXJSLogComponent, "PINEntry show: no PIN screen to show");
        KRXJSAnswerAndUnprotect(context, self, "onCancel", pf::Value::array());
        return;
    }
    // Exactly one answer: the first of the code and the user leaving.
    auto answered = std::make_shared<bool>(false);
    // The handler has to exist before its screen does, so it finds the screen through a slot
    // filled after pinEntryScreen returns. Both references are weak, so the handler keeps neither
    // the stack nor its own screen alive.
    pf::Weak<GXControllerStack> weakStack = stack;
    auto screenSlot = std::make_shared<pf::Weak<GXController>>();
    pf::Ref<GXController> screen = screens->pinEntryScreen(request, [context, self, answered, screenSlot, weakStack](const std::string& code) {
        if (*answered) return;
        *answered = true;
        KRXJSAnswerAndUnprotect(context, self, "onSubmit", pf::Value::array({code}));
        pf::Ref<GXController> shown = screenSlot->strongRef();
        if (!shown) return;
        // Cleared before the removal, so leaving the stack finds no popped block to run.
        shown->setWasPoppedBlock(nullptr);
        if (pf::Ref<GXControllerStack> stack = weakStack.strongRef()) stack->removeController(shown);
    });
    if (!screen) {
        KRXJSAnswerAndUnprotect(context, self, "onCancel", pf::Value::array());
        return;
    }
    *screenSlot = screen;
    // A block the screen brought along would be lost when the new one is set, so it is kept and
    // run first.
    GXController::LifecycleBlock popped = screen->wasPoppedBlock();
    screen->setWasPoppedBlock([context, self, answered, popped](GXController& shown) {
        if (popped) popped(shown);
        if (*answered) return;
        *answered = true;
        KRXJSAnswerAndUnprotect(context, self, "onCancel", pf::Value::array());
    });
    stack->pushController(screen);
}

JSValueRef show(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    std::optional<KRXJSPINEntryScreenInterface::Request> request = requestOf(js, self, exception);
    if (!request || !context) return JSValueMakeUndefined(js);
    // Keeps the script object from being collected until its answer. It comes after the request
    // was read, so a rejected request leaves nothing protected.
    JSValueProtect(js, self);
    // The request goes along as a copy: properties the script changes after `show` no longer
    // count.
    context->addPostEvaluateBlock([context, self, request = *request] { showPIN(context, self, request); });
    return JSValueMakeUndefined(js);
}

}  // namespace

JSObjectRef KRXJSMakePINEntryConstructor(JSContextRef js) {
    static JSClassRef jsClass = KRXJSCreateShowClass(kClassName, show, false);
    return KRXJSMakeShowClassConstructor(js, jsClass, kClassName);
}
