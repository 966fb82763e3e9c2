#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"
#include "ui/lists/GXInvocation.h"

#include <functional>

// A selection handler that fires a stored invocation with the chosen control. It answers YES
// unless told to use the member's own result (the lowest byte of a result of at most 4 bytes;
// wider results and members without one count as YES). A gone target answers NO.
class GXInvocationSelectionHandler : public pf::Object, public GXSelectionHandler {
public:
    using Invocation = std::function<bool(GXControl& control)>;

    explicit GXInvocationSelectionHandler(pf::Ref<GXInvocation> invocation);
    // Null without an invocation.
    static pf::Ref<GXInvocationSelectionHandler> initWithInvocation(pf::Ref<GXInvocation> invocation);
    static pf::Ref<GXInvocationSelectionHandler> handlerWithInvocation(pf::Ref<GXInvocation> invocation);
    // A callable that answers for the event itself.
    static pf::Ref<GXInvocationSelectionHandler> handlerWithInvocation(Invocation invocation);
    template <typename T, typename Member>
    static pf::Ref<GXInvocationSelectionHandler> handlerWithTargetSelector(T* target, Member selector) {
        return handlerWithInvocation(GXInvocation::invocationWithTargetSelector(target, selector));
    }

    GXInvocation* invocation() const { return _invocation.get(); }
    bool useInvocationReturnValue() const { return _useInvocationReturnValue; }
    void setUseInvocationReturnValue(bool use) { _useInvocationReturnValue = use; }

    bool handleSelectionForControl(GXControl& control) override;

protected:
    ~GXInvocationSelectionHandler() override;
    bool fire(const pf::Ref<GXInvocation>& invocation, GXControl& control);

private:
    pf::Ref<GXInvocation> _invocation;
    bool _useInvocationReturnValue = false;
};

// The same with a second invocation for Play.
class GXInvocationSelectionAndPlayHandler final : public GXInvocationSelectionHandler {
public:
    GXInvocationSelectionAndPlayHandler(pf::Ref<GXInvocation> selection, pf::Ref<GXInvocation> play);
    // Null without either invocation.
    static pf::Ref<GXInvocationSelectionAndPlayHandler> initWithSelectionInvocationPlayInvocation(
        pf::Ref<GXInvocation> selection, pf::Ref<GXInvocation> play);
    static pf::Ref<GXInvocationSelectionAndPlayHandler> handlerWithSelectionInvocationPlayInvocation(
        pf::Ref<GXInvocation> selection, pf::Ref<GXInvocation> play) {
        return initWithSelectionInvocationPlayInvocation(std::move(selection), std::move(play));
    }
    template <typename T, typename Select, typename Play>
    static pf::Ref<GXInvocationSelectionAndPlayHandler> handlerWithTargetSelectionSelectorPlaySelector(
        T* target, Select selection, Play play) {
        return initWithSelectionInvocationPlayInvocation(GXInvocation::invocationWithTargetSelector(target, selection),
                                                         GXInvocation::invocationWithTargetSelector(target, play));
    }

    GXInvocation* playInvocation() const { return _playInvocation.get(); }
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override;

private:
    ~GXInvocationSelectionAndPlayHandler() override;

    pf::Ref<GXInvocation> _playInvocation;
};
