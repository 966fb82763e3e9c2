/*
 * Builds the controller stack, makes it the window's content with flexible width and height, and
 * brings the window forward on request.
 */
#include "ui/controllers/GXApplicationStackManager.h"

#include "platform/graphics/PFColor.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/window/GXWindow.h"

GXApplicationStackManager::GXApplicationStackManager(SingletonKey)
    : _stack(pf::make<GXControllerStack>()), _window(GXWindow::window()) {
    _window->setBackgroundColor(pf::Ref<PFColor>(GXColorPageBackground()));
    _stack->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    _stack->setName("stack");
    _window->setContent(_stack);
}

// Defined here, where the stack and window classes are complete; the header only forward-declares
// them.
GXApplicationStackManager::~GXApplicationStackManager() = default;

void GXApplicationStackManager::show() { _window->orderFront(); }
