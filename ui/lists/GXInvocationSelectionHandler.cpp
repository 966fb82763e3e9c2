#include "ui/lists/GXInvocationSelectionHandler.h"

pf::Ref<GXInvocationSelectionHandler> GXInvocationSelectionHandler::handlerWithInvocation(
    Invocation invocation) {
    return pf::make<GXInvocationSelectionHandler>(std::move(invocation));
}

GXInvocationSelectionHandler::GXInvocationSelectionHandler(Invocation invocation)
    : _invocation(std::move(invocation)) {}

GXInvocationSelectionHandler::~GXInvocationSelectionHandler() = default;

bool GXInvocationSelectionHandler::handleSelectionForControl(GXControl& control) {
    if (!_invocation) return false;
    Invocation invocation = _invocation;  // the call may replace this handler
    return invocation(control);
}
