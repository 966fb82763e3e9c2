#pragma once

#include "platform/base/Object.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>

class GXControl;

// A stored message: a member of a target, called with nothing or with a control, whose result
// is kept as raw bits. The target is held weakly (a screen is usually the target of its own
// rows): once it is gone the invocation calls nothing.
class GXInvocation final : public pf::Object {
public:
    // Calls the member; nullopt when the target is gone. A method without a result gives 1.
    using Call = std::function<std::optional<uint64_t>(GXControl* argument)>;

    GXInvocation(size_t numberOfArguments, size_t methodReturnLength, Call call)
        : _numberOfArguments(numberOfArguments), _methodReturnLength(methodReturnLength), _call(std::move(call)) {}

    template <typename T, typename R>
    static pf::Ref<GXInvocation> invocationWithTargetSelector(T* target, R (T::*selector)()) {
        pf::Weak<T> weak(target);
        return pf::make<GXInvocation>(2, returnLength<R>(), [weak, selector](GXControl*) -> std::optional<uint64_t> {
            pf::Ref<T> strong = weak.strongRef();
            if (!strong) return std::nullopt;
            return capture<R>([&] { return (strong.get()->*selector)(); });
        });
    }
    template <typename T, typename R>
    static pf::Ref<GXInvocation> invocationWithTargetSelector(T* target, R (T::*selector)(GXControl&)) {
        pf::Weak<T> weak(target);
        return pf::make<GXInvocation>(3, returnLength<R>(), [weak, selector](GXControl* control) -> std::optional<uint64_t> {
            pf::Ref<T> strong = weak.strongRef();
            if (!strong || !control) return std::nullopt;
            return capture<R>([&] { return (strong.get()->*selector)(*control); });
        });
    }
    template <typename T, typename R>
    static pf::Ref<GXInvocation> invocationWithTargetSelector(T* target, R (T::*selector)(GXControl*)) {
        pf::Weak<T> weak(target);
        return pf::make<GXInvocation>(3, returnLength<R>(), [weak, selector](GXControl* control) -> std::optional<uint64_t> {
            pf::Ref<T> strong = weak.strongRef();
            if (!strong) return std::nullopt;
            return capture<R>([&] { return (strong.get()->*selector)(control); });
        });
    }

    // Receiver and selector count as the first two, as the call's signature has them.
    size_t numberOfArguments() const { return _numberOfArguments; }
    size_t methodReturnLength() const { return _methodReturnLength; }
    // The control is passed only to a member that takes one; nullopt when nothing was called.
    std::optional<uint64_t> invokeWithArgument(GXControl* control) const {
        Call call = _call;  // the call may release this invocation
        return call ? call(_numberOfArguments > 2 ? control : nullptr) : std::nullopt;
    }

private:
    ~GXInvocation() override = default;

    template <typename R>
    static constexpr size_t returnLength() {
        if constexpr (std::is_void_v<R>) return 0;
        else return sizeof(R);
    }
    template <typename R, typename F>
    static uint64_t capture(F&& f) {
        if constexpr (std::is_void_v<R>) {
            f();
            return 1;
        } else if constexpr (std::is_integral_v<R> || std::is_enum_v<R>) {
            return static_cast<uint64_t>(f());
        } else {
            (void)f();  // a wider result is never read
            return 1;
        }
    }

    size_t _numberOfArguments;
    size_t _methodReturnLength;
    Call _call;
};
