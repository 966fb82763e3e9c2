#include "ui/lists/GXInvocationSelectionHandler.h"

GXInvocationSelectionHandler::GXInvocationSelectionHandler(pf::Ref<GXInvocation> invocation)
    : _invocation(std::move(invocation)) {}

GXInvocationSelectionHandler::~GXInvocationSelectionHandler() = default;

pf::Ref<GXInvocationSelectionHandler> GXInvocationSelectionHandler::initWithInvocation(pf::Ref<GXInvocation> invocation) {
    if (!invocation) return nullptr;
    return pf::make<GXInvocationSelectionHandler>(std::move(invocation));
}

pf::Ref<GXInvocationSelectionHandler> GXInvocationSelectionHandler::handlerWithInvocation(
    pf::Ref<GXInvocation> invocation) {
    return initWithInvocation(std::move(invocation));
}

pf::Ref<GXInvocationSelectionHandler> GXInvocationSelectionHandler::handlerWithInvocation(Invocation invocation) {
    if (!invocation) return nullptr;
    auto call = [invocation = std::move(invocation)](GXControl* control) -> std::optional<uint64_t> {
        if (!control) return std::nullopt;
        return invocation(*control) ? 1 : 0;
    };
    auto handler = initWithInvocation(pf::make<GXInvocation>(3, sizeof(bool), std::move(call)));
    handler->setUseInvocationReturnValue(true);
    return handler;
}

bool GXInvocationSelectionHandler::fire(const pf::Ref<GXInvocation>& invocation, GXControl& control) {
    if (!invocation) return false;
    pf::Ref<GXInvocationSelectionHandler> protectedThis(this);
    pf::Ref<GXInvocation> held = invocation;  // the call may replace this handler's invocation
    std::optional<uint64_t> result = held->invokeWithArgument(&control);
    if (!result) return false;
    if (!_useInvocationReturnValue || held->methodReturnLength() > 4) return true;
    return (*result & 0xFF) != 0;
}

bool GXInvocationSelectionHandler::handleSelectionForControl(GXControl& control) { return fire(_invocation, control); }

GXInvocationSelectionAndPlayHandler::GXInvocationSelectionAndPlayHandler(pf::Ref<GXInvocation> selection,
                                                                         pf::Ref<GXInvocation> play)
    : GXInvocationSelectionHandler(std::move(selection)), _playInvocation(std::move(play)) {}

GXInvocationSelectionAndPlayHandler::~GXInvocationSelectionAndPlayHandler() = default;

pf::Ref<GXInvocationSelectionAndPlayHandler> GXInvocationSelectionAndPlayHandler::initWithSelectionInvocationPlayInvocation(
    pf::Ref<GXInvocation> selection, pf::Ref<GXInvocation> play) {
    if (!selection || !play) return nullptr;
    return pf::make<GXInvocationSelectionAndPlayHandler>(std::move(selection), std::move(play));
}

bool GXInvocationSelectionAndPlayHandler::handlePlayForControl(GXControl& control) {
    return fire(_playInvocation, control);
}
