#pragma once

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/window/GXScreen.h"

// Pushes a screen whose whole view is `view` and lets it come to rest.
inline void pushPhotoViewScreen(vimmera::UIHarness& ui, const pf::Ref<GXControl>& view) {
    view->setFrame(GXScreen::drawingBounds());
    auto controller = pf::make<GXViewController>();
    controller->setView(view);
    ui.pushController(controller);
    ui.settle();
}
