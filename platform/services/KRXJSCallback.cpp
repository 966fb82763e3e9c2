/*
 * Carries one answer from a script back to native blocks. The success and failure functions, the
 * time-out, collection of the script object and the end of the context all compete through
 * answer(), and only the first to get there goes on to deliver(). The blocks are never run under
 * _mutex. Script values are converted on the context's thread before delivery, so what travels to
 * another queue is native data.
 */
#include "platform/services/KRXJSCallback.h"

#include "platform/base/Value.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJavaScriptContext.h"
#include "platform/services/KRXJavaScriptValue.h"

#include <vector>

namespace {
constexpr const char* kAlreadyAnswered = "The callback has already been answered.";
}

KRXJSCallback::KRXJSCallback(JSContextRef context, pf::Ref<pf::DispatchQueue> callbackQueue,
                             SuccessBlock successBlock, size_t successArgCount, FailureBlock failureBlock)
    : _context(KRXJavaScriptContext::contextFromJSContext(context)),
      _callbackQueue(std::move(callbackQueue)),
      _successBlock(std::move(successBlock)),
      _successArgCount(successArgCount),
      _failureBlock(std::move(failureBlock)) {
    // Registering lets the context fail this callback when it is torn down. If no live context is
    // found there is nothing to register with, and deliver() falls back to the global queue when
    // no callback queue was given.
    if (auto owner = _context.strongRef()) owner->addPendingCallback(this);
}

KRXJSCallback::~KRXJSCallback() = default;

void KRXJSCallback::setParameterParsingBlock(ParameterParsingBlock block) {
    _parameterParsingBlock = std::move(block);
}

void KRXJSCallback::setTimeout(double seconds) {
    // The timer holds the callback weakly, so a long time-out does not keep it alive. If it fires
    // after an answer, answer() returns false and nothing happens.
    pf::DispatchQueue::global()->after(seconds, [weak = pf::Weak<KRXJSCallback>(this)] {
        if (auto callback = weak.strongRef()) callback->failWithoutMessage(false);
    });
}

JSObjectRef KRXJSCallback::jsObjectWithContext(JSContextRef context) {
    // The same script object is returned every time, so properties that callers added to it are
    // still there.
    if (_object) return _object;
    _object = KRXJSObjectMake(context, nullptr, pf::Ref<pf::Object>(this));
    // The functions hold the callback too: a script may keep `success` after dropping the object.
    pf::Ref<KRXJSCallback> self(this);
    KRXJSSetYXBlockAsFunction(context, _object, "success",
                              [self](JSContextRef ctx, JSObjectRef, size_t count, const JSValueRef arguments[],
                                     JSValueRef* exception) { return self->success(ctx, count, arguments, exception); });
    KRXJSSetYXBlockAsFunction(context, _object, "failure",
                              [self](JSContextRef ctx, JSObjectRef, size_t count, const JSValueRef arguments[],
                                     JSValueRef* exception) { return self->failure(ctx, count, arguments, exception); });
    return _object;
}

JSObjectRef KRXJSCallback::jsObjectRef() const { return _object; }

JSValueRef KRXJSCallback::jsCopyObjectWithContextWithException(JSContextRef context, JSValueRef*) {
    return jsObjectWithContext(context);
}

void KRXJSCallback::_jsFinalize() {
    // The script object is on its way out, so the pointer is dropped before anything else could
    // hand it out again.
    _object = nullptr;
    // Passing false makes deliver() queue the failure block instead of running it here, inside the
    // finalizer, where the engine must not be called.
    failWithoutMessage(false);
}

bool KRXJSCallback::isAnswered() const {
    std::lock_guard lock(_mutex);
    return _answered;
}

// Tests and sets under one hold of the lock, so of two threads answering together exactly one gets
// true.
bool KRXJSCallback::answer() {
    std::lock_guard lock(_mutex);
    if (_answered) return false;
    _answered = true;
    return true;
}

JSValueRef KRXJSCallback::success(JSContextRef context, size_t count, const JSValueRef arguments[],
                                  JSValueRef* exception) {
    // An early check that spares the parser a useless run; it does not claim the answer.
    if (isAnswered()) {
        *exception = KRXJSExceptionFromString(context, kAlreadyAnswered);
        return nullptr;
    }
    // With three expected arguments, a call with one gives the parser that value and two undefined
    // ones, and a call with five gives it the first three.
    std::vector<JSValueRef> expected(_successArgCount, JSValueMakeUndefined(context));
    for (size_t i = 0; i < _successArgCount && i < count; ++i) expected[i] = arguments[i];
    JSValueRef parseException = nullptr;
    pf::Value parsed = _parameterParsingBlock
                           ? _parameterParsingBlock(context, expected.size(), expected.data(), &parseException)
                           : KRXYXArrayFromJSValues(context, expected.size(), expected.data(), &parseException);
    // Returns before answer(), so after a parse error the script may call success or failure
    // again.
    if (parseException) {
        *exception = parseException;
        return nullptr;
    }
    // The time-out may have fired on another thread while the arguments were parsed, so the answer
    // is claimed only here.
    if (!answer()) {
        *exception = KRXJSExceptionFromString(context, kAlreadyAnswered);
        return nullptr;
    }
    // The lambda copies the block and the parsed value and not the callback, which may therefore
    // be gone by the time it runs.
    deliver([block = _successBlock, parsed] {
        if (block) block(parsed);
    }, false);
    return nullptr;
}

JSValueRef KRXJSCallback::failure(JSContextRef context, size_t count, const JSValueRef arguments[],
                                  JSValueRef* exception) {
    if (!answer()) {
        *exception = KRXJSExceptionFromString(context, kAlreadyAnswered);
        return nullptr;
    }
    // Converted now, while the call's arguments are valid and this is the context's thread; the
    // delivery may happen on another queue.
    std::optional<std::string> message = count > 0 ? KRXYXStringFromJSValue(context, arguments[0]) : std::nullopt;
    deliver([block = _failureBlock, message] {
        if (block) block(message);
    }, false);
    return nullptr;
}

void KRXJSCallback::failWithoutMessage(bool insideContextNow) {
    if (!answer()) return;
    deliver([block = _failureBlock] {
        if (block) block(std::nullopt);
    }, insideContextNow);
}

// Picks where the block runs: the given queue first, then the context itself, then the global
// queue once the context is gone. insideContextNow matters only when there is no queue.
void KRXJSCallback::deliver(std::function<void()> block, bool insideContextNow) {
    if (_callbackQueue) {
        _callbackQueue->async(std::move(block));
        return;
    }
    // The context is the callback queue: the block runs there after the script call that
    // answered, or at once while the context is going and takes no more blocks.
    if (insideContextNow) {
        block();
        return;
    }
    if (auto context = _context.strongRef(); context && !context->isDestroyed()) {
        context->evaluate([block](JSContextRef) { block(); });
        return;
    }
    pf::DispatchQueue::global()->async(std::move(block));
}
