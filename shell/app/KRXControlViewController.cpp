/*
 * Adopts the window's root view on the first call of view() and keeps a reference to it for later
 * calls.
 */
#include "shell/app/KRXControlViewController.h"

#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXWindow.h"

KRXControlViewController::~KRXControlViewController() = default;

void KRXControlViewController::loadView() { _view = pf::Ref<GXKeyCommandControl>(GXWindow::rootView()); }

GXKeyCommandControl* KRXControlViewController::view() {
    if (!_view) loadView();
    return _view.get();
}
