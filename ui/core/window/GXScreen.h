#pragma once

#include "platform/base/Geometry.h"

// The main screen as the shell sees it: the rectangle it draws into and the part of it that is
// visible. The window sets the drawing bounds whenever the display changes; the scaling helpers
// read them on every call, from any thread.
namespace GXScreen {

// False until a screen is attached, and while a test detaches it: everything then reads zero.
bool hasMainScreen();
void setHasMainScreen(bool attached);

pf::Rect drawingBounds();
void setDrawingBounds(const pf::Rect& bounds);
// The drawing bounds unless visible bounds were given.
pf::Rect visibleBounds();
void setVisibleBounds(const pf::Rect& bounds);

}  // namespace GXScreen
