/*
 * Keeps one window for the whole process and passes key events to its first responder, if set.
 */
#include "platform/graphics/PFWindow.h"

#include "platform/graphics/KeyEvent.h"

pf::Ref<PFWindow> PFWindow::mainWindow() {
    static pf::Ref<PFWindow>* window = new pf::Ref<PFWindow>(pf::make<PFWindow>());
    return *window;
}

void PFWindow::makeKeyAndVisible() {
    _key = true;
    _hidden = false;
}

bool PFWindow::sendKeyEvent(const pf::KeyEvent& event) {
    if (!_firstResponder) return false;
    Responder responder = _firstResponder;  // the responder may replace itself
    responder(event);
    // Tells that a responder was called, not what it did.
    return true;
}
