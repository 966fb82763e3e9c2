#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>

class GXControl;
class PFColor;

// What the main screen, the dialogs and the pop-ups ask of the window they are shown in: a
// content control on a plane with a stacking level (higher in front), an opacity flag that hides
// the windows behind, and whether it takes the focus. Windows are made through the factory below,
// which the program (or a test) points at the window system; without one a window keeps its
// content but is drawn nowhere.
class GXScreenWindow {
public:
    virtual GXControl* content() const = 0;
    virtual void setContent(pf::Ref<GXControl> content) = 0;
    virtual int32_t level() const = 0;
    virtual void setLevel(int32_t level) = 0;
    virtual bool isOpaque() const = 0;
    virtual void setIsOpaque(bool opaque) = 0;
    virtual bool acceptsFocus() const = 0;
    virtual void setAcceptsFocus(bool accepts) = 0;
    virtual void setBackgroundColor(pf::Ref<PFColor> color) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isOrderedIn() const = 0;

protected:
    ~GXScreenWindow() = default;
};

// Posted (object none) after the screen's drawing bounds changed; controllers pass it down.
inline constexpr const char* kGXScreenWindowMaxBoundsChanged = "kGXWindowMaxBoundsChanged";

using GXScreenWindowFactory = std::function<pf::IRef<GXScreenWindow>()>;

// A new window, out of the window list.
pf::IRef<GXScreenWindow> GXMakeScreenWindow();
// Null puts back the windows that are drawn nowhere.
void GXSetScreenWindowFactory(GXScreenWindowFactory factory);
