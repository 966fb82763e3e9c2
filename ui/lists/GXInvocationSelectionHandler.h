#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <functional>

// A selection handler that calls an operation of a target with the chosen control and reports
// its answer. The target is held weakly: a screen is usually the target of its own rows.
class GXInvocationSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    using Invocation = std::function<bool(GXControl& control)>;

    template <typename T>
    static pf::Ref<GXInvocationSelectionHandler> handlerWithTargetSelector(
        T* target, bool (T::*selector)(GXControl&)) {
        pf::Weak<T> weakTarget(target);
        return handlerWithInvocation([weakTarget, selector](GXControl& control) {
            pf::Ref<T> strong = weakTarget.strongRef();
            return strong ? (strong.get()->*selector)(control) : false;
        });
    }
    static pf::Ref<GXInvocationSelectionHandler> handlerWithInvocation(Invocation invocation);

    explicit GXInvocationSelectionHandler(Invocation invocation);

    bool handleSelectionForControl(GXControl& control) override;

private:
    ~GXInvocationSelectionHandler() override;

    Invocation _invocation;
};
