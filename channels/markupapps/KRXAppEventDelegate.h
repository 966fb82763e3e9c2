#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

#include <cstdint>

class GXControl;

// The kit's application event types this delegate sends.
inline constexpr int64_t kKRXAppEventPlay = 1;
inline constexpr int64_t kKRXAppEventSelect = 2;
inline constexpr int64_t kKRXAppEventHold = 3;
inline constexpr int64_t kKRXAppEventHighlight = 4;

// The event delegate of controls that stand for view elements: Select, Play/Pause and a held
// Select become the kit's events on the control's element, for the application's script; what
// the script leaves to the default action goes up the control tree to the template screen that
// performs it. Template screens that take events of their own derive from it. Main thread.
class KRXAppEventDelegate : public pf::Object, public GXEventDelegate {
public:
    KRXAppEventDelegate() = default;
    static pf::Ref<KRXAppEventDelegate> sharedInstance();
    // The app event delegate behind a delegate (a weak wrapper is looked through); none when it
    // is of another kind.
    static pf::Ref<KRXAppEventDelegate> appEventDelegateWithEventDelegate(const pf::IRef<GXEventDelegate>& delegate);

    // Whether the event went to the script (the control then leaves it alone).
    bool dispatchAppEventWithControl(int64_t type, GXControl& control);

    bool gxEventActionWithControl(GXEvent& event, GXControl& control) override;
    // Left empty on the box: keyboard keys never go to the script.
    bool gxKeyEventWithControl(GXEvent&, GXControl&) override { return false; }

    // Hooks of derived screens: asked first for every remote event, and during the walk for
    // the default action of an event the script left alone.
    virtual bool _handleEventWithControl(GXEvent& event, GXControl& control);
    virtual bool _handleDefaultActionForAppEventWithControl(int64_t type, GXControl& control);

protected:
    ~KRXAppEventDelegate() override = default;

    bool _dispatchAppEventWithControl(int64_t type, GXControl& control);
    static bool _makeControlTreePerformDefaultActionForAppEventWithControl(int64_t type, GXControl& control);
};

// Lets a template screen be the event delegate of its controls without their keeping it alive.
class KRXWeakEventDelegate final : public pf::Object, public GXEventDelegate {
public:
    explicit KRXWeakEventDelegate(const pf::IRef<GXEventDelegate>& delegate) : _weakDelegate(delegate) {}

    pf::IRef<GXEventDelegate> weakDelegate() const { return _weakDelegate.strongRef(); }
    bool gxEventActionWithControl(GXEvent& event, GXControl& control) override;
    bool gxKeyEventWithControl(GXEvent& event, GXControl& control) override;

private:
    ~KRXWeakEventDelegate() override = default;
    pf::IWeak<GXEventDelegate> _weakDelegate;
};
