#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

// Wraps the handler of a main-menu poster: Play goes to the wrapped handler only when it acts
// on Play, so otherwise the button falls through to the shell.
class GXMainMenuSelectionHandler final : public pf::Object, public GXSelectionHandler {
public:
    explicit GXMainMenuSelectionHandler(pf::IRef<GXSelectionHandler> handler) : _handler(std::move(handler)) {}
    static pf::Ref<GXMainMenuSelectionHandler> handlerWithHandler(pf::IRef<GXSelectionHandler> handler) {
        return pf::make<GXMainMenuSelectionHandler>(std::move(handler));
    }

    const pf::IRef<GXSelectionHandler>& handler() const { return _handler; }
    bool handleSelectionForControl(GXControl& control) override {
        pf::IRef<GXSelectionHandler> handler = _handler;
        return handler ? handler->handleSelectionForControl(control) : false;
    }
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override {
        pf::IRef<GXSelectionHandler> handler = _handler;
        if (!handler || !handler->implementsHandlePlayForControl()) return false;
        return handler->handlePlayForControl(control);
    }

private:
    ~GXMainMenuSelectionHandler() override = default;

    pf::IRef<GXSelectionHandler> _handler;
};
