#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JSBase.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pf {
class DispatchQueue;
class Value;
}
class KRXJavaScriptContext;

// One asynchronous request to a script, answered once. Its script object is a plain object
// (callers may add properties to it) whose "success" hands exactly the expected count of
// arguments to the parameter parser and the result to the success block, and whose "failure"
// hands its first argument's text to the failure block. A time-out, the context going or the
// script object being collected before an answer fails it once, without a message.
class KRXJSCallback final : public pf::Object, public KRXJSObject, public KRXJSValueCopying {
public:
    // The arguments as the parser made them (by default an array of each one converted).
    using SuccessBlock = std::function<void(const pf::Value& arguments)>;
    using FailureBlock = std::function<void(const std::optional<std::string>& message)>;
    // Raising (setting `exception`) sends the exception back to the script; the callback stays open.
    using ParameterParsingBlock = std::function<pf::Value(JSContextRef context, size_t count,
                                                          const JSValueRef arguments[], JSValueRef* exception)>;

    // Made inside a block of the context. The blocks run on `callbackQueue`; null means inside the
    // context itself.
    KRXJSCallback(JSContextRef context, pf::Ref<pf::DispatchQueue> callbackQueue, SuccessBlock successBlock,
                  size_t successArgCount, FailureBlock failureBlock);

    void setParameterParsingBlock(ParameterParsingBlock block);
    // Seconds of the clock after which an unanswered callback fails.
    void setTimeout(double seconds);

    // The script object, made on first use (inside the context).
    JSObjectRef jsObjectWithContext(JSContextRef context);
    JSObjectRef jsObjectRef() const override;
    void _jsFinalize() override;
    // Passed as an argument, the callback is its script object.
    JSValueRef jsCopyObjectWithContextWithException(JSContextRef context, JSValueRef* exception) override;

    bool isAnswered() const;

private:
    friend class KRXJavaScriptContext;
    ~KRXJSCallback() override;

    JSValueRef success(JSContextRef context, size_t count, const JSValueRef arguments[], JSValueRef* exception);
    JSValueRef failure(JSContextRef context, size_t count, const JSValueRef arguments[], JSValueRef* exception);
    // Marks the callback answered; false when it already was.
    [[nodiscard]] bool answer();
    void failWithoutMessage(bool insideContextNow);
    void contextWillGo() { failWithoutMessage(true); }
    void deliver(std::function<void()> block, bool insideContextNow);

    pf::Weak<KRXJavaScriptContext> _context;
    const pf::Ref<pf::DispatchQueue> _callbackQueue;
    const SuccessBlock _successBlock;
    const size_t _successArgCount;
    const FailureBlock _failureBlock;
    ParameterParsingBlock _parameterParsingBlock;  // context thread only
    JSObjectRef _object = nullptr;                 // context thread only

    mutable std::mutex _mutex;
    bool _answered = false;
};
